/*
 * Encrypt enciphers byte by byte, XORing each byte with the high byte of a 16-bit key register and
 * then stepping the register with the cipher byte, and Base64-encodes the result. Decrypt decodes
 * Base64 and runs the same chain, so both sides step the register identically. Everything works
 * one byte at a time, appending to strings.
 */
#include "plain_vantok.hpp"

#include <stdexcept>

namespace plain {
namespace {

const std::string Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
    const auto at = Alphabet.find(c);
    // Any character outside the alphabet, '=' included, decodes as 63, the same value as '/'.
    return at == std::string::npos || at == 63 ? 63 : static_cast<int>(at);
}

std::string EncipherBytes(const std::string& plain, std::uint16_t key) {
    std::string cipher;
    for (char p : plain) {
        const auto c = static_cast<unsigned char>(static_cast<unsigned char>(p) ^ (key >> 8));
        cipher += static_cast<char>(c);
        // With key 37 the high byte is 0, so plain 'A' (65) stays 65; the register becomes
        // (37+65)*0x0691+0x0813 = 173529, wrapped to 42457, whose high byte 165 masks the next
        // byte.
        key = static_cast<std::uint16_t>((key + c) * 0x0691 + 0x0813);
    }
    return cipher;
}

std::string DecipherBytes(const std::string& cipher, std::uint16_t key) {
    std::string plain;
    for (char ch : cipher) {
        const auto c = static_cast<unsigned char>(ch);
        plain += static_cast<char>(c ^ (key >> 8));
        // Steps on the cipher byte read, so the register matches the one used to encipher.
        key = static_cast<std::uint16_t>((key + c) * 0x0691 + 0x0813);
    }
    return plain;
}

std::string EncodeBase64(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const int b0 = static_cast<unsigned char>(bytes[i]);
        const int b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const int b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        text += Alphabet[b0 >> 2];
        text += Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        // A final group of one byte gives two characters and "==".
        text += i + 1 < bytes.size() ? Alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        text += i + 2 < bytes.size() ? Alphabet[b2 & 63] : '=';
    }
    return text;
}

std::string DecodeBase64(const std::string& text) {
    // Empty text passes and yields no bytes.
    if (text.size() % 4 != 0) throw std::runtime_error("Base64: Incorrect string format");
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const int a = ValueOf(text[i]), b = ValueOf(text[i + 1]);
        const int c = ValueOf(text[i + 2]), d = ValueOf(text[i + 3]);
        const bool last = i + 4 == text.size();
        bytes += static_cast<char>((a << 2) | (b >> 4));
        // '=' ends decoding only in the last group; anywhere earlier it decodes as 63.
        if (last && text[i + 2] == '=') break;
        bytes += static_cast<char>(((b << 4) | (c >> 2)) & 255);
        if (last && text[i + 3] == '=') break;
        bytes += static_cast<char>(((c << 6) | d) & 255);
    }
    return bytes;
}

}  // namespace

std::string Encrypt(const std::string& text, std::int32_t key) {
    // Only the key's low 16 bits count, so 37 and 65573 encrypt alike.
    return EncodeBase64(EncipherBytes(text, static_cast<std::uint16_t>(key)));
}

std::string Decrypt(const std::string& text, std::int32_t key) {
    return DecipherBytes(DecodeBase64(text), static_cast<std::uint16_t>(key));
}

}  // namespace plain
