#include "base64.hpp"

#include <array>
#include <cassert>
#include <string>

#include <vantok/exception.hpp>

namespace vantok {
namespace {

// Character value for every byte: the alphabet's index, 63 for the rest.
constexpr std::array<std::uint8_t, 256> DecodeTable = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(63);
    for (std::size_t i = 0; i < Base64Alphabet.size(); ++i) {
        table[static_cast<unsigned char>(Base64Alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}();

constexpr std::uint8_t ValueOf(char c) {
    return DecodeTable[static_cast<unsigned char>(c)];
}

// The bytes a group of four characters carries when it is full.
struct Triple {
    std::uint8_t b0, b1, b2;
};

constexpr Triple DecodeGroup(const char* group) {
    const unsigned a = ValueOf(group[0]);
    const unsigned b = ValueOf(group[1]);
    const unsigned c = ValueOf(group[2]);
    const unsigned d = ValueOf(group[3]);
    return {static_cast<std::uint8_t>(a << 2 | b >> 4),
            static_cast<std::uint8_t>(b << 4 | c >> 2),
            static_cast<std::uint8_t>(c << 6 | d)};
}

// How many bytes the last group gives: its third character "=" means one
// (whatever the fourth is), else its fourth character "=" means two.
constexpr std::size_t LastGroupByteCount(std::string_view lastGroup) {
    if (lastGroup[2] == '=') return 1;
    if (lastGroup[3] == '=') return 2;
    return 3;
}

}  // namespace

void EncodeBase64(std::span<const std::uint8_t> bytes, std::span<char> text) {
    assert(text.size() == EncodedLength(bytes.size()));
    const std::size_t fullGroups = bytes.size() / 3;
    const std::uint8_t* in = bytes.data();
    char* out = text.data();
    for (std::size_t g = 0; g < fullGroups; ++g, in += 3, out += 4) {
        const unsigned triple = unsigned{in[0]} << 16 | unsigned{in[1]} << 8 | in[2];
        out[0] = Base64Alphabet[triple >> 18];
        out[1] = Base64Alphabet[triple >> 12 & 63];
        out[2] = Base64Alphabet[triple >> 6 & 63];
        out[3] = Base64Alphabet[triple & 63];
    }
    switch (bytes.size() % 3) {
        case 1:
            out[0] = Base64Alphabet[in[0] >> 2];
            out[1] = Base64Alphabet[(in[0] & 3) << 4];
            out[2] = '=';
            out[3] = '=';
            break;
        case 2:
            out[0] = Base64Alphabet[in[0] >> 2];
            out[1] = Base64Alphabet[(in[0] & 3) << 4 | in[1] >> 4];
            out[2] = Base64Alphabet[(in[1] & 15) << 2];
            out[3] = '=';
            break;
        default:
            break;
    }
}

std::size_t DecodedLength(std::string_view text) {
    if (text.size() % 4 != 0) throw Exception(std::string(IncorrectFormatMessage));
    if (text.empty()) return 0;
    return (text.size() / 4 - 1) * 3 + LastGroupByteCount(text.substr(text.size() - 4));
}

void DecodeBase64(std::string_view text, std::span<std::uint8_t> bytes) {
    if (text.empty()) return;
    assert(bytes.size() == DecodedLength(text));
    const std::size_t fullGroups = text.size() / 4 - 1;
    const char* in = text.data();
    std::uint8_t* out = bytes.data();
    // Each group is read whole before its bytes are written, and the bytes
    // land before the group's own characters, so decoding in place is safe.
    for (std::size_t g = 0; g < fullGroups; ++g, in += 4, out += 3) {
        const Triple t = DecodeGroup(in);
        out[0] = t.b0;
        out[1] = t.b1;
        out[2] = t.b2;
    }
    const Triple last = DecodeGroup(in);
    const std::size_t lastCount = LastGroupByteCount({in, 4});
    out[0] = last.b0;
    if (lastCount > 1) out[1] = last.b1;
    if (lastCount > 2) out[2] = last.b2;
}

}  // namespace vantok
