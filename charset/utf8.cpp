/*
 * Steps through the text one strict UTF-8 sequence at a time, failing at the first malformed one.
 */
#include "utf8.hpp"

bool IsUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    char32_t code;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Sequence(s + i, text.size() - i, code);
        // Zero length marks a fault; an empty text skips the loop and passes.
        if (length == 0) return false;
        i += length;
    }
    return true;
}
