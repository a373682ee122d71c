/*
 * Tests the string routines the program relies on. StrToInt accepts only an optional sign and
 * decimal digits within int range, and otherwise throws EConvertError quoting the text. ToAnsi and
 * FromAnsi convert between QString and code page 949 bytes: a character code page 949 cannot hold
 * throws EEncodingError, and each undecodable byte becomes U+FFFD. Messages are compared word for
 * word, so rewording them breaks these tests.
 */
#include <gtest/gtest.h>

#include <climits>

#include "AnsiCodePage.hpp"
#include "SysUtils.hpp"

namespace {

TEST(StrToInt, AcceptsAnOptionalSignAndDecimalDigits) {
    const std::pair<const char*, int> cases[] = {
        {"0", 0},           {"37", 37},           {"-0", 0},        {"+37", 37},
        {"-37", -37},       {"0037", 37},         {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(StrToInt, RefusesEverythingElseQuotingTheText) {
    // Spaces, exponents, hex and the values one past INT_MAX or INT_MIN must all throw, so the
    // parser may neither trim nor widen.
    for (const char* text : {"", "+", "-", " 1", "1 ", "1.5", "1e3", "0x10", "$10", "--1", "+-1",
                             "2147483648", "-2147483649", "99999999999999999999", "abc"}) {
        try {
            StrToInt(text);
            // Reached only when StrToInt returned; any other exception type escapes and fails the
            // test.
            ADD_FAILURE() << "accepted \"" << text << '"';
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(StrToInt, QuotesCodePage949TextAsCharacters) {
    try {
        StrToInt("\xc7\xd1");  // "한"
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        // The quoted text must be converted from code page 949, not copied byte for byte into the
        // message.
        EXPECT_STREQ(e.what(), "'한' is not a valid integer value");
    }
}

TEST(StrPCopyAndStrPas, CopyTheWholeTextAndItsTerminator) {
    // Pre-filled so that a missing terminator would leave an 'x' for EXPECT_STREQ to catch.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(StrPCopy(buffer, "abc"), buffer);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(StrPas(buffer), "abc");
    EXPECT_EQ(StrPas(nullptr), "");
}

TEST(AnsiCodePage, ConvertsKoreanBothWays) {
    EXPECT_EQ(ToAnsi(QString("한국어")), "\xc7\xd1\xb1\xb9\xbe\xee");
    EXPECT_EQ(FromAnsi("\xc7\xd1\xb1\xb9\xbe\xee"), QString("한국어"));
    EXPECT_EQ(ToAnsi(QString("plain ASCII")), "plain ASCII");
    EXPECT_EQ(ToAnsi(QString()), "");
}

TEST(AnsiCodePage, RefusesACharacterItCannotHoldNamingIt) {
    const struct {
        QString text;
        const char* message;
    } cases[] = {
        {"a😀b", "The character \"😀\" (U+1F600) cannot be written in code page 949"},
        {"한ä", "The character \"ä\" (U+00E4) cannot be written in code page 949"},
    };
    for (const auto& c : cases) {
        try {
            ToAnsi(c.text);
            ADD_FAILURE() << c.message;
        } catch (const EEncodingError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(AnsiCodePage, ShowsEachUndecodableByteAsAReplacementCharacter) {
    EXPECT_EQ(FromAnsi("\xff"), QString("\uFFFD"));
    // The literal is split because B is a hex digit and would otherwise extend the \x80 escape.
    EXPECT_EQ(FromAnsi("A\x80" "B\xff\xff"), QString("A\uFFFDB\uFFFD\uFFFD"));
    EXPECT_EQ(FromAnsi("\xc7\xd1\xc7"), QString("한\uFFFD"));  // a lead byte cut off at the end
    // The explicit length keeps the embedded NUL, which must pass through as a character.
    EXPECT_EQ(FromAnsi(std::string("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));
}

}  // namespace
