// The library's two exports. They read the caller's text in place (never
// writing through it), run the byte cipher and the Base64 codec, and return
// a text held in this thread's result storage.
#include <vantok/vantok.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>

#include "base64.hpp"
#include "byte_cipher.hpp"
#include "result_store.hpp"

namespace {

std::string_view TextOf(const char* text) {
    return text == nullptr ? std::string_view{} : std::string_view{text, std::strlen(text)};
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::span<std::uint8_t> BytesOf(std::span<char> text) {
    return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* Encrypt(const char* text, std::int32_t key) {
    const auto plain = BytesOf(TextOf(text));
    if (plain.size() > vantok::MaxEncodableLength) throw std::length_error("Encrypt: text too long");
    const std::span<char> result = vantok::NextResultStorage(vantok::EncodedLength(plain.size()));

    // Encipher a stack-sized piece at a time and encode it straight away, so
    // no copy of the whole text is made. Pieces are multiples of 3 bytes,
    // which keeps the Base64 groups aligned.
    constexpr std::size_t PieceSize = 3 * 1024;
    std::array<std::uint8_t, PieceSize> piece;
    auto k = static_cast<std::uint16_t>(key);
    std::size_t out = 0;
    for (std::size_t at = 0; at < plain.size(); at += PieceSize) {
        const auto source = plain.subspan(at, std::min(PieceSize, plain.size() - at));
        const auto cipher = std::span(piece).first(source.size());
        k = vantok::EncipherBytes(source, k, cipher);
        const std::size_t encoded = vantok::EncodedLength(cipher.size());
        vantok::EncodeBase64(cipher, result.subspan(out, encoded));
        out += encoded;
    }
    return result.data();
}

__attribute__((visibility("default"))) const char* Decrypt(const char* text, std::int32_t key) {
    const std::string_view cipherText = TextOf(text);
    const std::span<char> result = vantok::NextResultStorage(vantok::DecodedLength(cipherText));
    const auto bytes = BytesOf(result);
    vantok::DecodeBase64(cipherText, bytes);
    vantok::DecipherBytes(bytes, static_cast<std::uint16_t>(key), bytes);
    return result.data();
}

}  // extern "C"
