// What Encrypt and Decrypt do, behind the exported names: a terminated text
// in, a terminated text in this thread's result storage out.
#ifndef VANTOK_CORE_TEXT_CIPHER_HPP
#define VANTOK_CORE_TEXT_CIPHER_HPP

#include <cstdint>

namespace vantok {

const char* EncryptText(const char* text, std::int32_t key);
const char* DecryptText(const char* text, std::int32_t key);

}  // namespace vantok

#endif  // VANTOK_CORE_TEXT_CIPHER_HPP
