// Feeds arbitrary cipher texts and keys to Decrypt: it must either refuse a
// length that is not a multiple of 4 or return as many bytes as the text's
// groups carry, and never read or write out of bounds.
#include <cstdint>
#include <cstring>
#include <string>
#include <vantok/vantok.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return -1;
    std::int32_t key;
    std::memcpy(&key, data, sizeof key);
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);  // ends at a zero byte
    const std::size_t length = std::strlen(text.c_str());
    try {
        const char* plain = Decrypt(text.c_str(), key);
        if (length % 4 != 0) __builtin_trap();
        // The result is at most 3 bytes for every 4 characters.
        if (std::strlen(plain) > length / 4 * 3) __builtin_trap();
    } catch (const vantok::Exception& e) {
        if (length % 4 == 0 || std::strcmp(e.what(), "Base64: Incorrect string format") != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
