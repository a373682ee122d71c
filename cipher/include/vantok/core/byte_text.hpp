// Encrypt and Decrypt for callers that hold their texts as counted byte
// strings (the database extensions): the bytes in, a string of their own out,
// nothing kept in the thread's result storage. Built on buffer_cipher.hpp. A text may hold any byte,
// zero bytes included; whether it should is the caller's business.
#ifndef VANTOK_CORE_BYTE_TEXT_HPP
#define VANTOK_CORE_BYTE_TEXT_HPP

#include <cstdint>
#include <string>
#include <string_view>

#include <vantok/core/key_step.hpp>

namespace vantok {

// The Base64 cipher text of `plain` under the low 16 bits of `key`. Throws
// std::length_error for a text too long to encode and std::bad_alloc.
// `step` is the reading of the key step's constants (key_step.hpp).
std::string EncryptBytes(std::string_view plain, std::int32_t key, KeyStep step = LibraryKeyStep);

// The bytes `cipherText` deciphers to under the low 16 bits of `key`. Throws
// vantok::Exception ("Base64: Incorrect string format") when its length is
// not a multiple of 4, and std::bad_alloc.
std::string DecryptBytes(std::string_view cipherText, std::int32_t key, KeyStep step = LibraryKeyStep);

}  // namespace vantok

#endif  // VANTOK_CORE_BYTE_TEXT_HPP
