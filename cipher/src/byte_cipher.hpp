// The keyed byte cipher: a stream cipher whose 16-bit key register is stirred
// by every cipher byte. Each byte is XORed with the register's high byte, and
// the register then steps to (k + c) * KeyMultiplier + KeyIncrement (mod 2^16)
// with the cipher byte c. Both directions feed back the cipher byte, so they
// step the register through the same values and undo each other.
#ifndef VANTOK_BYTE_CIPHER_HPP
#define VANTOK_BYTE_CIPHER_HPP

#include <cstdint>
#include <span>

#include "key_register.hpp"

namespace vantok {

// Enciphers `plain` into `cipher` (same length; the two may be the same
// buffer) starting from register value `key`, and returns the register after
// the last byte, so that a long text can be enciphered piece by piece.
std::uint16_t EncipherBytes(std::span<const std::uint8_t> plain, std::uint16_t key,
                            std::span<std::uint8_t> cipher);

// The inverse of EncipherBytes for the same key; same conventions.
std::uint16_t DecipherBytes(std::span<const std::uint8_t> cipher, std::uint16_t key,
                            std::span<std::uint8_t> plain);

// The same two under any reading of the step's constants, one byte at a
// time: the path of texts made with other constants than the library's.
std::uint16_t EncipherBytes(std::span<const std::uint8_t> plain, std::uint16_t key,
                            std::span<std::uint8_t> cipher, KeyStep step);
std::uint16_t DecipherBytes(std::span<const std::uint8_t> cipher, std::uint16_t key,
                            std::span<std::uint8_t> plain, KeyStep step);

}  // namespace vantok

#endif  // VANTOK_BYTE_CIPHER_HPP
