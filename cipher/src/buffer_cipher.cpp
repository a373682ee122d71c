#include <vantok/core/buffer_cipher.hpp>

#include <cassert>
#include <stdexcept>

#include <vantok/core/base64.hpp>

#include "dispatch.hpp"

namespace vantok {

std::size_t CipherTextLength(std::size_t plainLength) {
    if (plainLength > MaxEncodableLength) throw std::length_error("Encrypt: text too long");
    return EncodedLength(plainLength);
}

std::size_t PlainTextLength(std::string_view cipherText) {
    return DecodedLength(cipherText);
}

std::uint16_t EncryptInto(std::span<const std::uint8_t> plain, std::uint16_t key, std::span<char> cipherText) {
    assert(cipherText.size() == EncodedLength(plain.size()));
    return ActiveKernels().encrypt(plain.data(), plain.size(), key, cipherText.data());
}

void DecryptInto(std::string_view cipherText, std::uint16_t key, std::span<std::uint8_t> plain) {
    assert(plain.size() == DecodedLength(cipherText));
    ActiveKernels().decrypt(cipherText.data(), cipherText.size() / 4, key, plain.data(),
                            plain.size());
}

}  // namespace vantok
