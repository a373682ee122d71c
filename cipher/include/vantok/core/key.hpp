// A key as every front end reads it (the tool's --key, the SQL functions'
// and Python's key argument): a 32-bit integer, of which the cipher uses the
// low 16 bits, so that 37, 65573 and -65499 are the same key. The window
// reads its key box with StrToInt, to the same effect.
#ifndef VANTOK_CORE_KEY_HPP
#define VANTOK_CORE_KEY_HPP

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantok {

// What is said of a value that is no key, after the value.
inline constexpr std::string_view NotAKey = "not a 32-bit integer";

// The key `value` is, or nothing when it does not fit in 32 bits.
constexpr std::optional<std::int32_t> KeyFromInteger(long long value) {
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The key a decimal text is: digits with one optional sign before them and
// nothing else. Nothing for any other text.
std::optional<std::int32_t> KeyFromText(std::string_view text);

}  // namespace vantok

#endif  // VANTOK_CORE_KEY_HPP
