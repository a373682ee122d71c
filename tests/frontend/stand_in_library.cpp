// A stand-in libVantok.so that exports Encrypt only, for the test of a
// library that lacks a function. Its Encrypt marks the text it was given.
#include <cstdint>
#include <string>

extern "C" __attribute__((visibility("default"))) const char* Encrypt(const char* text, std::int32_t) {
    thread_local std::string result;
    result = std::string("stand-in:") + text;
    return result.c_str();
}
