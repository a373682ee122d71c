#include "byte_cipher.hpp"

#include <cassert>
#include <cstddef>

namespace vantok {
namespace {

// The register step, written as (k * M + I) + c * M so that only the second
// product waits for the cipher byte.
constexpr std::uint16_t NextKey(std::uint16_t key, std::uint8_t cipherByte) {
    const unsigned stirred = key * unsigned{KeyMultiplier} + KeyIncrement;
    return static_cast<std::uint16_t>(stirred + cipherByte * unsigned{KeyMultiplier});
}

constexpr std::uint8_t HighByte(std::uint16_t key) {
    return static_cast<std::uint8_t>(key >> 8);
}

}  // namespace

std::uint16_t EncipherBytes(std::span<const std::uint8_t> plain, std::uint16_t key,
                            std::span<std::uint8_t> cipher) {
    assert(plain.size() == cipher.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(plain[i] ^ HighByte(key));
        cipher[i] = c;
        key = NextKey(key, c);
    }
    return key;
}

std::uint16_t DecipherBytes(std::span<const std::uint8_t> cipher, std::uint16_t key,
                            std::span<std::uint8_t> plain) {
    assert(plain.size() == cipher.size());
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        const std::uint8_t c = cipher[i];
        plain[i] = static_cast<std::uint8_t>(c ^ HighByte(key));
        key = NextKey(key, c);
    }
    return key;
}

}  // namespace vantok
