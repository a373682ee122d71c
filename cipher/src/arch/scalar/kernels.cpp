// The reference kernels, in plain C++: one group of three bytes at a time,
// kept in registers between the cipher and the codec.
#include <array>

#include <vantok/core/base64.hpp>

#include "arch/decrypt_pieces.hpp"
#include "arch/encode_group.hpp"
#include "kernels.hpp"
#include "key_register.hpp"

namespace vantok {

constexpr CharacterPairTable CharacterPairs = [] {
    CharacterPairTable table{};
    for (std::size_t i = 0; i < 4096; ++i) {
        table.pairs[i][0] = Base64Alphabet[i >> 6];
        table.pairs[i][1] = Base64Alphabet[i & 63];
    }
    return table;
}();

namespace scalar {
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

// The 24 bits of a group of four characters.
unsigned DecodeGroup(const char* in) {
    const auto value = [](char c) {
        return unsigned{DecodeTable[static_cast<unsigned char>(c)]};
    };
    return value(in[0]) << 18 | value(in[1]) << 12 | value(in[2]) << 6 | value(in[3]);
}

std::uint8_t DecipherByte(std::uint8_t c, std::uint16_t& key) {
    const auto p = static_cast<std::uint8_t>(c ^ HighByte(key));
    key = NextKey(key, c);
    return p;
}

}  // namespace

// Every short text's Encrypt runs this chain loop, whose speed depends on
// where it falls among the instruction cache's 64-byte lines: 16 B texts
// measured 15 % apart between two builds that differed elsewhere. Aligning
// the function keeps its layout from moving with unrelated edits.
[[gnu::aligned(64)]] std::uint16_t Encrypt(const std::uint8_t* plain, std::size_t n,
                                            std::uint16_t key, char* text) {
    RunningKey k = key;
    for (; n >= 3; n -= 3, plain += 3, text += 4) {
        const unsigned c0 = EncipherStep(plain[0], k);
        const unsigned c1 = EncipherStep(plain[1], k);
        const unsigned c2 = EncipherStep(plain[2], k);
        EncodeGroup(c0 << 16 | c1 << 8 | c2, text);
    }
    if (n > 0) {
        std::uint8_t last[2] = {EncipherStep(plain[0], k), 0};
        if (n > 1) last[1] = EncipherStep(plain[1], k);
        Encode(last, n, text);
    }
    return static_cast<std::uint16_t>(k);
}

std::uint16_t Decrypt(const char* text, std::size_t groups, std::uint16_t key, std::uint8_t* plain,
                      std::size_t n) {
    if (groups == 0) return key;
    for (std::size_t g = 0; g + 1 < groups; ++g, text += 4, plain += 3) {
        const unsigned triple = DecodeGroup(text);
        plain[0] = DecipherByte(static_cast<std::uint8_t>(triple >> 16), key);
        plain[1] = DecipherByte(static_cast<std::uint8_t>(triple >> 8), key);
        plain[2] = DecipherByte(static_cast<std::uint8_t>(triple), key);
    }
    const unsigned triple = DecodeGroup(text);
    const std::uint8_t last[3] = {static_cast<std::uint8_t>(triple >> 16),
                                  static_cast<std::uint8_t>(triple >> 8),
                                  static_cast<std::uint8_t>(triple)};
    return Decipher(last, n - 3 * (groups - 1), key, plain);
}

void Encode(const std::uint8_t* in, std::size_t n, char* out) {
    for (; n >= 3; n -= 3, in += 3, out += 4) {
        EncodeGroup(unsigned{in[0]} << 16 | unsigned{in[1]} << 8 | in[2], out);
    }
    if (n == 0) return;
    const unsigned b1 = n > 1 ? in[1] : 0;
    const unsigned triple = unsigned{in[0]} << 16 | b1 << 8;
    out[0] = Base64Alphabet[triple >> 18];
    out[1] = Base64Alphabet[triple >> 12 & 63];
    out[2] = n > 1 ? Base64Alphabet[triple >> 6 & 63] : '=';
    out[3] = '=';
}

void DecodeGroups(const char* in, std::size_t groups, std::uint8_t* out) {
    for (std::size_t g = 0; g < groups; ++g, in += 4, out += 3) {
        const unsigned triple = DecodeGroup(in);
        out[0] = static_cast<std::uint8_t>(triple >> 16);
        out[1] = static_cast<std::uint8_t>(triple >> 8);
        out[2] = static_cast<std::uint8_t>(triple);
    }
}

std::uint16_t Decipher(const std::uint8_t* cipher, std::size_t n, std::uint16_t key,
                       std::uint8_t* plain) {
    for (std::size_t i = 0; i < n; ++i) plain[i] = DecipherByte(cipher[i], key);
    return key;
}

// One lane after another: each text's own Encrypt.
void EncryptLanes(const PlainLanes& lanes, std::size_t count) {
    for (std::size_t lane = 0; lane < count; ++lane) {
        Encrypt(lanes.from[lane], lanes.sizes[lane], lanes.keys[lane], lanes.to[lane]);
    }
}

const Kernels kernels{"scalar", Encrypt, Decrypt, DecryptLeadingPieces<Decrypt>, EncryptLanes, ScanKeys};

}  // namespace scalar
}  // namespace vantok
