// The reference kernels, in plain C++: one byte or one group at a time.
#include <array>

#include "arch/encrypt_loop.hpp"
#include "base64.hpp"
#include "kernels.hpp"

namespace vantok::scalar {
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

constexpr unsigned ValueOf(char c) {
    return DecodeTable[static_cast<unsigned char>(c)];
}

struct Codec {
    static void EncodeBlock(const std::uint8_t* cipher, char* text) {
        Encode(cipher, EncryptBlockBytes, text);
    }
    static void EncodeTail(const std::uint8_t* cipher, std::size_t n, char* text) {
        Encode(cipher, n, text);
    }
};

std::uint16_t Encrypt(const std::uint8_t* plain, std::size_t n, std::uint16_t key, char* text) {
    return EncryptBlocks<Codec>(plain, n, key, text);
}

}  // namespace

void Encode(const std::uint8_t* in, std::size_t n, char* out) {
    for (std::size_t g = 0; g < n / 3; ++g, in += 3, out += 4) {
        const unsigned triple = unsigned{in[0]} << 16 | unsigned{in[1]} << 8 | in[2];
        out[0] = Base64Alphabet[triple >> 18];
        out[1] = Base64Alphabet[triple >> 12 & 63];
        out[2] = Base64Alphabet[triple >> 6 & 63];
        out[3] = Base64Alphabet[triple & 63];
    }
    switch (n % 3) {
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

void DecodeGroups(const char* in, std::size_t groups, std::uint8_t* out) {
    for (std::size_t g = 0; g < groups; ++g, in += 4, out += 3) {
        const unsigned a = ValueOf(in[0]), b = ValueOf(in[1]);
        const unsigned c = ValueOf(in[2]), d = ValueOf(in[3]);
        out[0] = static_cast<std::uint8_t>(a << 2 | b >> 4);
        out[1] = static_cast<std::uint8_t>(b << 4 | c >> 2);
        out[2] = static_cast<std::uint8_t>(c << 6 | d);
    }
}

std::uint16_t Encipher(const std::uint8_t* plain, std::size_t n, std::uint16_t key,
                       std::uint8_t* cipher) {
    return EncipherRun(plain, n, key, cipher);
}

std::uint16_t Decipher(const std::uint8_t* cipher, std::size_t n, std::uint16_t key,
                       std::uint8_t* plain) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = cipher[i];
        plain[i] = static_cast<std::uint8_t>(c ^ HighByte(key));
        key = NextKey(key, c);
    }
    return key;
}

const Kernels kernels{"scalar", Encrypt, DecodeGroups, Decipher};

}  // namespace vantok::scalar
