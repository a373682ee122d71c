/*
 * Wraps the buffer cipher for std::string. Each function sizes its result first, then fills it in
 * place. The int32 key is cut to its low 16 bits by the cast, so a key of 70000 acts as 4464.
 */
#include <vantok/core/byte_text.hpp>

#include <span>

#include <vantok/core/buffer_cipher.hpp>

namespace vantok {

std::string EncryptBytes(std::string_view plain, std::int32_t key, KeyStep step) {
    std::string text(CipherTextLength(plain.size()), '\0');
    EncryptInto({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()},
                static_cast<std::uint16_t>(key), text, step);
    return text;
}

std::string DecryptBytes(std::string_view cipherText, std::int32_t key, KeyStep step) {
    std::string plain(PlainTextLength(cipherText), '\0');
    DecryptInto(cipherText, static_cast<std::uint16_t>(key),
                {reinterpret_cast<std::uint8_t*>(plain.data()), plain.size()}, step);
    return plain;
}

}  // namespace vantok
