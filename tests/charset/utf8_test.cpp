// The one reading of UTF-8 (charset/utf8.hpp), which the database functions'
// checks, the tool's messages and key finding's scores all rest on.
#include "utf8.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct Sequence {
    std::string_view bytes;
    std::size_t length;  // 0: not a well-formed sequence
    char32_t code;
};

// Each bound of each form, and what lies just past it.
constexpr Sequence Sequences[] = {
    {"A", 1, U'A'},
    {"\x7F", 1, 0x7F},
    {"\xC2\x80", 2, 0x80},
    {"\xDF\xBF", 2, 0x7FF},
    {"\xC0\x80", 0, 0},          // overlong
    {"\xC1\xBF", 0, 0},          // overlong
    {"\xE0\xA0\x80", 3, 0x800},
    {"\xE0\x9F\xBF", 0, 0},      // overlong
    {"\xEA\xB0\x80", 3, 0xAC00},  // the first Hangul syllable
    {"\xED\x9F\xBF", 3, 0xD7FF},
    {"\xED\xA0\x80", 0, 0},      // a surrogate
    {"\xEF\xBF\xBF", 3, 0xFFFF},
    {"\xF0\x90\x80\x80", 4, 0x10000},
    {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong
    {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
    {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
    {"\xF5\x80\x80\x80", 0, 0},
    {"\xF8\x88\x80\x80\x80", 0, 0},  // a five-byte form
    {"\x80", 0, 0},              // a trail byte alone
    {"\xE0\xA0", 0, 0},          // cut short
    {"\xE2\x82\x41", 0, 0},      // a trail byte missing
};

TEST(Utf8, ReadsEachSequenceOrRefusesIt) {
    for (const Sequence& s : Sequences) {
        char32_t code = 0;
        const auto* p = reinterpret_cast<const unsigned char*>(s.bytes.data());
        EXPECT_EQ(Utf8Sequence(p, s.bytes.size(), code), s.length) << testing::PrintToString(s.bytes);
        if (s.length != 0) {
            EXPECT_EQ(code, s.code) << testing::PrintToString(s.bytes);
        }
        EXPECT_EQ(IsUtf8(s.bytes), s.length == s.bytes.size()) << testing::PrintToString(s.bytes);
    }
}

TEST(Utf8, ChecksWholeTexts) {
    EXPECT_TRUE(IsUtf8(""));
    EXPECT_TRUE(IsUtf8("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 text \xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsUtf8("\xED\x95\x9C\xEA\xB5"));  // the last character cut short
    EXPECT_FALSE(IsUtf8("text \xFF"));
}

TEST(Utf8, LeadBytesAnnounceTheirLength) {
    const std::pair<unsigned char, std::size_t> leads[] = {
        {0x41, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
        {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 1}, {0xFF, 1},
    };
    for (const auto& [lead, length] : leads) EXPECT_EQ(Utf8LeadLength(lead), length) << int(lead);
}

}  // namespace
