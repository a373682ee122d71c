/*
 * Holds two pairs of byte cipher loops. The pair without a step hands the whole run to EncipherRun
 * or scalar::Decipher. The pair with a KeyStep goes one byte at a time through NextKey under that
 * step. Each returns the register after its last byte.
 */
#include "byte_cipher.hpp"

#include <cassert>

#include "kernels.hpp"

namespace vantok {

std::uint16_t EncipherBytes(std::span<const std::uint8_t> plain, std::uint16_t key,
                            std::span<std::uint8_t> cipher) {
    assert(plain.size() == cipher.size());
    return EncipherRun(plain.data(), plain.size(), key, cipher.data());
}

std::uint16_t DecipherBytes(std::span<const std::uint8_t> cipher, std::uint16_t key,
                            std::span<std::uint8_t> plain) {
    assert(plain.size() == cipher.size());
    return scalar::Decipher(cipher.data(), cipher.size(), key, plain.data());
}

std::uint16_t EncipherBytes(std::span<const std::uint8_t> plain, std::uint16_t key,
                            std::span<std::uint8_t> cipher, KeyStep step) {
    assert(plain.size() == cipher.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(plain[i] ^ HighByte(key));
        cipher[i] = c;
        // The register steps on the cipher byte c, not the plain byte, so that DecipherBytes sees
        // the same byte and steps through the same values.
        key = NextKey(key, c, step);
    }
    return key;
}

std::uint16_t DecipherBytes(std::span<const std::uint8_t> cipher, std::uint16_t key,
                            std::span<std::uint8_t> plain, KeyStep step) {
    assert(plain.size() == cipher.size());
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        // c is read into a local before plain[i] is written, so `plain` may be the same buffer as
        // `cipher`.
        const std::uint8_t c = cipher[i];
        plain[i] = static_cast<std::uint8_t>(c ^ HighByte(key));
        key = NextKey(key, c, step);
    }
    return key;
}

}  // namespace vantok
