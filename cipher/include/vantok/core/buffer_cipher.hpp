// Encrypt and Decrypt on counted buffers that the caller provides: the
// exports and the Python module are both built on these. The lengths are
// known before any work is done, so a caller can allocate the result where
// it wants it (the thread's result storage, a Python bytes object) and then
// run the cipher without further allocation.
#ifndef VANTOK_CORE_BUFFER_CIPHER_HPP
#define VANTOK_CORE_BUFFER_CIPHER_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <vantok/core/key_step.hpp>

namespace vantok {

// The length of the cipher text of `plainLength` bytes. Throws
// std::length_error ("Encrypt: text too long") when it would not fit a size_t.
std::size_t CipherTextLength(std::size_t plainLength);

// The number of bytes `cipherText` decrypts to. Throws vantok::Exception
// ("Base64: Incorrect string format") when its length is not a multiple of 4.
std::size_t PlainTextLength(std::string_view cipherText);

// Enciphers `plain` with `key` and writes its Base64 text to `cipherText`,
// which holds exactly CipherTextLength(plain.size()) characters. Returns the
// key register after the last byte: a text enciphered in pieces, each but
// the last a multiple of 3 bytes long and each starting from the register
// the one before returned, gives the pieces' Base64 texts one after another.
// `step` is the reading of the key step's constants: the library's runs the
// fastest kernels, any other one byte at a time.
std::uint16_t EncryptInto(std::span<const std::uint8_t> plain, std::uint16_t key, std::span<char> cipherText,
                          KeyStep step = LibraryKeyStep);

// Decodes and deciphers `cipherText` with `key` into `plain`, which holds
// exactly PlainTextLength(cipherText) bytes and does not overlap it; `step`
// as for EncryptInto.
void DecryptInto(std::string_view cipherText, std::uint16_t key, std::span<std::uint8_t> plain,
                 KeyStep step = LibraryKeyStep);

// Decodes and deciphers `groups`, a whole number of 4-character groups from
// inside a cipher text, with `key` into `plain`, which holds exactly 3 bytes
// a group and does not overlap it. No group is read as padding: "=", like
// every character outside the alphabet, reads as 63, as it does everywhere
// in a text but its last group. Returns the key register after the last
// byte, from which the text's next groups go on; `step` as for EncryptInto.
std::uint16_t DecryptGroupsInto(std::string_view groups, std::uint16_t key, std::span<std::uint8_t> plain,
                                KeyStep step = LibraryKeyStep);

}  // namespace vantok

#endif  // VANTOK_CORE_BUFFER_CIPHER_HPP
