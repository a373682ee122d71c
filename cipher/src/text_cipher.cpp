#include <vantok/core/text_cipher.hpp>

#include <cstring>
#include <span>
#include <string_view>

#include <vantok/core/buffer_cipher.hpp>

#include "result_store.hpp"

namespace vantok {
namespace {

std::string_view TextOf(const char* text) {
    return text == nullptr ? std::string_view{} : std::string_view{text, std::strlen(text)};
}

}  // namespace

const char* EncryptText(const char* text, std::int32_t key) {
    const std::string_view plain = TextOf(text);
    const std::span<char> result = NextResultStorage(CipherTextLength(plain.size()));
    EncryptInto({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()},
                static_cast<std::uint16_t>(key), result);
    return result.data();
}

const char* DecryptText(const char* text, std::int32_t key) {
    const std::string_view cipherText = TextOf(text);
    const std::span<char> result = NextResultStorage(PlainTextLength(cipherText));
    DecryptInto(cipherText, static_cast<std::uint16_t>(key),
                {reinterpret_cast<std::uint8_t*>(result.data()), result.size()});
    return result.data();
}

}  // namespace vantok
