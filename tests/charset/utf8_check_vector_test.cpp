// The UTF-8 check a block at a time (charset/kernels.hpp), on every path
// that has one, against the strict reader of utf8.hpp, and the text check
// that finds the exact place from the block it names: random texts of every
// kind of sequence, of every length around one and two blocks, now and then
// with a byte made random or cut short, placed at the end of a page.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "each_path.hpp"
#include "text_check.hpp"
#include "text_fixtures.hpp"

namespace {

using Utf8CheckVector = EachPath;

TEST_P(Utf8CheckVector, FindsTheBlockOfTheFirstFaultAsTheStrictReader) {
    const Utf8BlockCheck blockCheck = Kernels().utf8Check;
    if (!blockCheck) GTEST_SKIP() << "this path has no vector check";
    const std::size_t size = Kernels().utf8Block;
    const std::string pieces[] = {"a", " ", "Seoul ", "\xEA\xB9\x80", "\xED\x9F\xBF", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                  "\xF4\x8F\xBF\xBF", "\xE0\xA0\x80", "0123456789abcdef", "\xEF\xBF\xBF"};
    // The text ends where the next page, mapped with no access, starts.
    PageEnd page;
    std::mt19937 random(64);
    TextCheck check("UTF-8");
    for (int round = 0; round < 40000; ++round) {
        std::string text;
        const std::size_t length = random() % 200;
        while (text.size() < length) text += pieces[random() % std::size(pieces)];
        if (round % 2 == 1 && !text.empty()) text[random() % text.size()] = static_cast<char>(random());
        if (round % 7 == 3 && !text.empty()) text.pop_back();
        const std::string_view placed = page.Place(text);
        const std::optional<std::size_t> invalid = FirstNotUtf8(placed);
        const std::size_t block = blockCheck(reinterpret_cast<const unsigned char*>(placed.data()), placed.size());
        ASSERT_EQ(block != NoFault, invalid.has_value()) << round;
        if (invalid) {
            // In the block named, or in the character the block before
            // ends with.
            ASSERT_EQ(block % size, 0u) << round;
            ASSERT_LT(*invalid, block + size) << round;
            ASSERT_GE(*invalid + 3, block) << round;
        }
        ASSERT_EQ(check.FirstInvalid(placed), invalid) << round;
    }
}

CHARSET_ON_EACH_PATH(Utf8CheckVector);

}  // namespace
