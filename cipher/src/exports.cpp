// The library's two exports. They read the caller's text in place (never
// writing through it) and return a text held in this thread's result storage.
#include <vantok/vantok.h>

#include <vantok/core/text_cipher.hpp>

extern "C" {

__attribute__((visibility("default"))) const char* Encrypt(const char* text, std::int32_t key) {
    return vantok::EncryptText(text, key);
}

__attribute__((visibility("default"))) const char* Decrypt(const char* text, std::int32_t key) {
    return vantok::DecryptText(text, key);
}

}  // extern "C"
