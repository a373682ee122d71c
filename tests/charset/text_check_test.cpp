// The check a file's text passes before the tool converts or copies any of
// it (charset/text_check.hpp): the first invalid byte, found the same in a
// run of ASCII read several bytes at a time as after it, and across the
// pieces a long text is converted in.
#include "text_check.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "each_path.hpp"
#include "text_fixtures.hpp"

namespace {

using TextCheckOnEachPath = EachPath;

TEST_P(TextCheckOnEachPath, FindsTheFirstInvalidByte) {
    const std::string ascii16(16, 'a');
    const struct {
        const char* encoding;
        std::string text;
        std::optional<std::size_t> invalid;
    } cases[] = {
        {"UTF-8", "", std::nullopt},
        {"UTF-8", "plain ASCII, and more than sixteen bytes of it", std::nullopt},
        {"UTF-8", "\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98, Seoul", std::nullopt},  // 김철수
        {"UTF-8", "\xC0\x80", 0},                                                 // overlong
        {"UTF-8", ascii16 + "\xFF", 16},                                          // after a 16-byte run
        {"UTF-8", ascii16 + "1234567\x80", 23},                                   // after 16 + 7 ASCII bytes
        {"UTF-8", ascii16 + "12345678" + "\xED\xA0\x80", 24},                     // a surrogate after 16 + 8
        {"UTF-8", "ab\xEA\xB9", 2},                                               // cut short at the end
        {"UTF-8", "12345678\xFF and sixteen more bytes", 8},                      // in a 16-byte block's second half
        {"utf8", "\xB1\xE8", 0},                                                  // 김 in CP949 is not UTF-8
        {"CP949", "\xC0\xCC\xB8\xA7,\xB5\xB5\xBD\xC3\n", std::nullopt},           // 이름,도시
        {"CP949", "ab\xC0\xCC\xFF\xFF", 4},
        {"CP949", "abc\xC0", 3},  // a lead byte without its trail byte
        {"EUC-KR", "\xB1\xE8", std::nullopt},
        {"EUC-KR", "\xEA\xB9\xFF", 2},  // a hanja, then a byte EUC-KR lacks
    };
    for (const auto& c : cases) {
        TextCheck check(c.encoding);
        EXPECT_EQ(check.FirstInvalid(c.text), c.invalid) << c.encoding << ": " << c.text;
    }
}

TEST_P(TextCheckOnEachPath, AgreesWithTheStrictReaderOnRandomText) {
    // Mixed ASCII, Korean and the other forms, of every length around the
    // 16-byte steps, now and then with a byte made random: a fault at every
    // place in a step, and characters across the steps' ends.
    const std::string pieces[] = {"a", " ", "Seoul ", "\xEA\xB9\x80", "\xED\x9F\xBF", "\xC3\xA9",
                                  "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xE0\xA0\x80", "0123456789abcdef"};
    std::mt19937 random(22);
    TextCheck check("UTF-8");
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t length = random() % 80;
        while (text.size() < length) text += pieces[random() % std::size(pieces)];
        if (round % 2 == 1 && !text.empty()) text[random() % text.size()] = static_cast<char>(random());
        if (round % 7 == 3 && !text.empty()) text.pop_back();
        ASSERT_EQ(check.FirstInvalid(text), FirstNotUtf8(text)) << round;
    }
}

TEST_P(TextCheckOnEachPath, ReadsACharacterAcrossThePiecesOfALongText) {
    // Two-byte characters after an odd number of ASCII bytes: piece ends
    // fall inside characters, which the next piece must take whole. Code
    // page 949 is checked by the conversion tables, EUC-JP (which they do
    // not cover) through iconv a piece at a time.
    for (const auto& [encoding, character] : {std::pair{"CP949", "\xB1\xE8"}, std::pair{"EUC-JP", "\xB0\xA1"}}) {
        std::string text = "x";
        while (text.size() < 300'000) text = text + character + character + " ";
        TextCheck check(encoding);
        EXPECT_EQ(check.FirstInvalid(text), std::nullopt) << encoding;
        const std::size_t bad = text.size();
        text += "\xFF trailing";
        EXPECT_EQ(check.FirstInvalid(text), bad) << encoding;
    }
}

TEST(TextCheck, TellsNamesOfOneCharacterSet) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"UTF-8", "utf8", true},   {"CP949", "cp949", true},  {"CP949", "UHC", true},
        {"EUC-KR", "euckr", true}, {"EUC-KR", "CP949", false}, {"UTF-8", "CP949", false},
        {"ISO-8859-1", "ISO-8859-15", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SameCharset(c.a, c.b), c.same) << c.a << " " << c.b;
}

// Odd spellings of UTF-8, read by the one rule of what names UTF-8: a name
// iconv takes for UTF-8 is checked strictly as UTF-8 (which refuses the
// five-byte form iconv's own reading takes) and is the same set as UTF-8;
// one with a suffix is neither; one iconv does not know is refused.
TEST(TextCheck, OddNamesOfUtf8) {
    const std::string fiveBytes = "ok \xF8\x88\x80\x80\x80";
    const struct {
        const char* name;
        bool known;
        bool utf8;
    } cases[] = {
        {"utf 8", true, true}, {"utf8", true, true}, {"UTF-8//TRANSLIT", true, false}, {"UTF_8", false, false},
    };
    for (const auto& c : cases) {
        if (!c.known) {
            EXPECT_THROW(TextCheck{c.name}, std::runtime_error) << c.name;
            continue;
        }
        EXPECT_EQ(SameCharset(c.name, "UTF-8"), c.utf8) << c.name;
        TextCheck check(c.name);
        if (c.utf8) {
            EXPECT_EQ(check.FirstInvalid(fiveBytes), 3u) << c.name;
        }
        EXPECT_EQ(check.FirstInvalid("\xEA\xB9\x80 Kim"), std::nullopt) << c.name;
    }
}

CHARSET_ON_EACH_PATH(TextCheckOnEachPath);

}  // namespace
