// The bytes a character set has as characters of their own wherever they
// stand (charset/standalone_bytes.hpp): exactly those of each set's
// published layout, and, seen from the other side, no byte of any character
// of more than one byte that iconv writes in the set.
#include "standalone_bytes.hpp"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "charset_converter.hpp"

namespace {

// The bytes from..to, both included.
std::bitset<256> Bytes(std::initializer_list<std::pair<int, int>> ranges) {
    std::bitset<256> bytes;
    for (const auto& [from, to] : ranges) {
        for (int b = from; b <= to; ++b) bytes.set(static_cast<std::size_t>(b));
    }
    return bytes;
}

TEST(StandaloneBytes, AreTheSingleByteCharactersNoLongerOneHolds) {
    const std::bitset<256> letters = Bytes({{'A', 'Z'}, {'a', 'z'}});
    const struct {
        const char* charset;
        std::bitset<256> notAlone;  // every byte that is not a character of its own
    } cases[] = {
        {"UTF-8", Bytes({{0x80, 0xFF}})},
        {"CP949", letters | Bytes({{0x80, 0xFF}})},  // trail bytes 41-5A, 61-7A, 81-FE
        {"UHC", letters | Bytes({{0x80, 0xFF}})},
        {"EUC-KR", Bytes({{0xA0, 0xFF}})},  // 80-9F are C1 controls
        {"CP932", Bytes({{0x40, 0x7E}, {0x80, 0xFF}})},  // trail bytes 40-7E, 80-FC
        {"SHIFT_JIS", Bytes({{0x40, 0x7E}, {0x80, 0xFF}})},
        {"BIG5", Bytes({{0x40, 0x7E}, {0x81, 0xFF}})},  // trail bytes 40-7E, A1-FE
        {"BIG5-HKSCS", Bytes({{0x40, 0x7E}, {0x81, 0xFF}})},
        {"CP950", Bytes({{0x40, 0x7E}, {0x81, 0xFF}})},
        {"GBK", Bytes({{0x40, 0x7E}, {0x80, 0xFF}})},
        {"CP936", Bytes({{0x40, 0x7E}, {0x80, 0xFF}})},
        {"GB18030", Bytes({{'0', '9'}, {0x40, 0x7E}, {0x80, 0xFF}})},  // digits in four-byte characters
        {"EUC-JP", Bytes({{0x8E, 0x8F}, {0xA0, 0xFF}})},
        {"EUC-TW", Bytes({{0x80, 0xFF}})},
        {"LATIN1", {}},
        {"CP1252", Bytes({{0x81, 0x81}, {0x8D, 0x8D}, {0x8F, 0x90}, {0x9D, 0x9D}})},  // bytes with no character
    };
    for (const auto& c : cases) EXPECT_EQ(~StandaloneBytes(c.charset), c.notAlone) << c.charset;
}

TEST(StandaloneBytes, HoldNoByteOfALongerCharacterIconvWrites) {
    // Every character of the Basic Multilingual Plane, and some past it,
    // written in each set: each byte of one written in several bytes is
    // not a character of its own.
    std::vector<char32_t> characters;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF) characters.push_back(c);
    }
    for (char32_t c = 0x10000; c < 0x10400; ++c) characters.push_back(c);
    for (const char* charset : {"UTF-8", "CP949", "EUC-KR", "CP932", "SHIFT_JISX0213", "BIG5", "BIG5-HKSCS",
                                "CP950", "GBK", "CP936", "GB18030", "EUC-JP", "EUC-TW", "ISO6937"}) {
        const std::bitset<256> alone = StandaloneBytes(charset);
        CharsetConverter converter(charset, "UTF-32LE");
        std::string written;
        std::size_t longer = 0;
        for (const char32_t c : characters) {
            const std::uint32_t code = c;
            std::string utf32(4, '\0');
            for (int i = 0; i < 4; ++i) utf32[static_cast<std::size_t>(i)] = static_cast<char>(code >> (8 * i));
            written.clear();
            if (converter.Convert(utf32, written) || written.size() < 2) continue;
            ++longer;
            for (const char byte : written) {
                EXPECT_FALSE(alone.test(static_cast<unsigned char>(byte)))
                    << charset << ": U+" << std::hex << code << " holds byte " << (static_cast<int>(byte) & 0xFF);
            }
        }
        EXPECT_GT(longer, 90U) << charset;  // the set has characters of several bytes to look at
    }
}

}  // namespace
