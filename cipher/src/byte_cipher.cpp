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

}  // namespace vantok
