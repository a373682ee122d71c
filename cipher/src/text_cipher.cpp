#include "text_cipher.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>

#include "base64.hpp"
#include "dispatch.hpp"
#include "result_store.hpp"

namespace vantok {
namespace {

std::string_view TextOf(const char* text) {
    return text == nullptr ? std::string_view{} : std::string_view{text, std::strlen(text)};
}

// Decrypt decodes this many groups, then deciphers their bytes while they
// are still in the first-level cache.
constexpr std::size_t ChunkGroups = 1024;

}  // namespace

const char* EncryptText(const char* text, std::int32_t key) {
    const std::string_view plain = TextOf(text);
    if (plain.size() > MaxEncodableLength) throw std::length_error("Encrypt: text too long");
    const std::span<char> result = NextResultStorage(EncodedLength(plain.size()));
    ActiveKernels().encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                            static_cast<std::uint16_t>(key), result.data());
    return result.data();
}

const char* DecryptText(const char* text, std::int32_t key) {
    const std::string_view cipherText = TextOf(text);
    const std::span<char> result = NextResultStorage(DecodedLength(cipherText));
    if (cipherText.empty()) return result.data();

    const Kernels& kernels = ActiveKernels();
    auto* const bytes = reinterpret_cast<std::uint8_t*>(result.data());
    const std::size_t fullGroups = cipherText.size() / 4 - 1;
    auto k = static_cast<std::uint16_t>(key);
    for (std::size_t group = 0;;) {
        const std::size_t count = std::min(ChunkGroups, fullGroups - group);
        std::uint8_t* const chunk = bytes + 3 * group;
        kernels.decodeGroups(cipherText.data() + 4 * group, count, chunk);
        std::size_t chunkBytes = 3 * count;
        group += count;
        const bool last = group == fullGroups;
        if (last) {
            // The last group, where "=" marks padding.
            const std::size_t lastBytes = result.size() - 3 * fullGroups;
            DecodeBase64(cipherText.substr(4 * fullGroups), {chunk + chunkBytes, lastBytes});
            chunkBytes += lastBytes;
        }
        k = kernels.decipher(chunk, chunkBytes, k, chunk);
        if (last) break;
    }
    return result.data();
}

}  // namespace vantok
