// Decrypt(Encrypt(x, k), k) must give x back for every text and key.
#include <cstdint>
#include <cstring>
#include <string>
#include <vantok/vantok.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return -1;
    std::int32_t key;
    std::memcpy(&key, data, sizeof key);
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
    const char* terminated = text.c_str();  // the library reads up to the first zero byte

    const char* cipher = Encrypt(terminated, key);
    const std::size_t length = std::strlen(terminated);
    if (std::strlen(cipher) != (length + 2) / 3 * 4) __builtin_trap();
    if (std::strcmp(Decrypt(cipher, key), terminated) != 0) __builtin_trap();
    return 0;
}
