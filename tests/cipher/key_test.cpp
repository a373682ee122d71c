/*
 * Tests how KeyFromText and KeyFromInteger turn text and wider integers into a 32-bit key, giving
 * std::nullopt for anything malformed or out of range. Each text case is compared with its
 * expected optional. The static_asserts also require KeyFromInteger to be usable in constant
 * expressions.
 */
#include <vantok/core/key.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace vantok {
namespace {

// The tool's --key: decimal, one optional sign, 32 bits.
TEST(Key, ReadsADecimalTextOf32Bits) {
    // The cases bracket the range: 2147483647 and -2147483648 are accepted, and one past either
    // end is rejected. Doubled or mixed signs, surrounding spaces, hex and exponent forms are
    // rejected too.
    const std::pair<std::string_view, std::optional<std::int32_t>> cases[] = {
        {"37", 37},
        {"+37", 37},
        {"-65499", -65499},
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"9", 9},
        {"-9", -9},
        {"+95", 95},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967295", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"--5", std::nullopt},
        {"+-5", std::nullopt},
        {"-+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"abc", std::nullopt},
    };
    // The text is streamed in quotes so that a failing empty or space-padded case shows up in the
    // message.
    for (const auto& [text, key] : cases) EXPECT_EQ(KeyFromText(text), key) << '"' << text << '"';
}

// The SQL functions' and Python's integers.
TEST(Key, TakesIntegersOf32Bits) {
    static_assert(KeyFromInteger(INT32_MAX) == INT32_MAX);
    static_assert(KeyFromInteger(INT32_MIN) == INT32_MIN);
    EXPECT_EQ(KeyFromInteger(-65499), -65499);
    // The arithmetic is done in int64 so that one past each bound can be formed without
    // overflowing 32 bits.
    EXPECT_EQ(KeyFromInteger(std::int64_t{INT32_MAX} + 1), std::nullopt);
    EXPECT_EQ(KeyFromInteger(std::int64_t{INT32_MIN} - 1), std::nullopt);
    EXPECT_EQ(KeyFromInteger(INT64_MAX), std::nullopt);
}

}  // namespace
}  // namespace vantok
