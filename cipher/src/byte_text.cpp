#include "byte_text.hpp"

#include <stdexcept>

#include "base64.hpp"
#include "dispatch.hpp"

namespace vantok {

std::string EncryptBytes(std::string_view plain, std::int32_t key) {
    if (plain.size() > MaxEncodableLength) throw std::length_error("Encrypt: text too long");
    std::string text(EncodedLength(plain.size()), '\0');
    ActiveKernels().encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                            static_cast<std::uint16_t>(key), text.data());
    return text;
}

std::string DecryptBytes(std::string_view cipherText, std::int32_t key) {
    std::string plain(DecodedLength(cipherText), '\0');
    ActiveKernels().decrypt(cipherText.data(), cipherText.size() / 4, static_cast<std::uint16_t>(key),
                            reinterpret_cast<std::uint8_t*>(plain.data()), plain.size());
    return plain;
}

}  // namespace vantok
