#include <vantok/core/base64.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vantok/exception.hpp>

#include "test_bytes.hpp"

namespace vantok {
namespace {

using test::AsBytes;
using test::AsWritableBytes;

std::string Encode(const std::string& bytes) {
    std::string text(EncodedLength(bytes.size()), '?');
    EncodeBase64(AsBytes(bytes), text);
    return text;
}

std::string Decode(const std::string& text) {
    std::string bytes(DecodedLength(text), '?');
    DecodeBase64(text, AsWritableBytes(bytes));
    return bytes;
}

struct Vector {
    std::string bytes;
    std::string text;
};

// RFC 4648, section 10, plus all-ones bytes, which show that the bits a
// padded group does not carry are written as zeros.
TEST(EncodeBase64, MatchesRfc4648) {
    const Vector vectors[] = {
        {"", ""},           {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},   {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff", "/w=="},   {"\xff\xff", "//8="},   {"\xff\xff\xff", "////"},
        {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(Encode(v.bytes), v.text) << "bytes of length " << v.bytes.size();
        EXPECT_EQ(Decode(v.text), v.bytes) << v.text;
    }
}

TEST(EncodeBase64, PiecesSplitAtMultiplesOfThreeEncodeLikeTheWhole) {
    std::mt19937 rng(7);
    const std::string bytes = test::RandomBytes(rng, 1000);
    std::string pieces;
    for (std::size_t at = 0; at < bytes.size(); at += 99) pieces += Encode(bytes.substr(at, 99));
    EXPECT_EQ(pieces, Encode(bytes));
}

// The decoder reads unknown characters as 63 and lets only the last group's
// third and fourth characters mark padding.
TEST(DecodeBase64, IsLenient) {
    const Vector cases[] = {
        {"\xff", "===="},                       // "=" everywhere else is 63
        {"f", "Zg=A"},                          // third "=" wins over the fourth
        {"\xfc", "*A=="},                       // "*" is 63
        {std::string("\xfc\0\0", 3), "=AAA"},   // "=" in front is 63
        {"f\x0f\xff" "f", "Zg==Zg=="},          // padding inside the text is 63
        {"\x03\xf0", "A\nA="},                  // a line break is a character, 63
        {"\xff\xff\xff", " ///"},               // so is a space
        {"\x03", "A*=="},
        {std::string("\0\x0f", 2), "AA*="},
        {std::string(6, '\0'), "AAAAAAAA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.text), c.bytes) << "text \"" << c.text << '"';
    }
}

// Re-encoding what a lenient text decodes to keeps only the bits that carry
// data: unknown characters come back as "/", and a third "=" ends the text
// in "==".
TEST(DecodeBase64, ReencodingNormalisesTheText) {
    const struct {
        std::string text;
        std::string reencoded;
    } cases[] = {
        {"====", "/w=="}, {"Zg=A", "Zg=="}, {"*A=B", "/A=="}, {"A*==", "Aw=="},
        {"AA*=", "AA8="}, {"Zg==Zg==", "Zg//Zg=="}, {"=AAA", "/AAA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(Decode(c.text)), c.reencoded) << "text \"" << c.text << '"';
    }
}

// How many bytes a text carries: only the last group's third and fourth
// characters count as padding, the third first; "=" anywhere else carries
// data like any other character.
TEST(DecodeBase64, OnlyTheLastGroupsPaddingShortensTheText) {
    const struct {
        std::string text;
        std::size_t bytes;
    } cases[] = {
        {"Zm9v", 3},     {"Zm9=", 2},     {"Zg==", 1},     {"Zg=A", 1},     {"A==A", 1},
        {"====", 1},     {"==A=", 2},     {"=AAA", 3},     {"A=AA", 3},     {"Zg==Zg==", 4},
        {"Zm9=Zm9v", 6}, {"Zg=AZm9=", 5}, {"AAAA====", 4}, {"AAAAAA=A", 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodedLength(c.text), c.bytes) << "text \"" << c.text << '"';
    }
}

TEST(DecodeBase64, RefusesLengthsThatAreNotMultiplesOfFour) {
    for (const std::string text : {"A", "AA", "AAA", "AAAAA", "AAAAAAA", "Zg==Z", "=="}) {
        try {
            DecodedLength(text);
            ADD_FAILURE() << "no error for \"" << text << '"';
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
        }
    }
    EXPECT_EQ(DecodedLength(""), 0u);
    EXPECT_EQ(DecodedLength("AAAAAAAA"), 6u);
}

TEST(DecodeBase64, RoundTripsEveryLength) {
    std::mt19937 rng(11);
    for (std::size_t length = 0; length <= 300; ++length) {
        const std::string bytes = test::RandomBytes(rng, length);
        const std::string text = Encode(bytes);
        ASSERT_EQ(text.size(), 4 * ((length + 2) / 3));
        ASSERT_EQ(Decode(text), bytes) << "length " << length;
        ASSERT_EQ(Encode(Decode(text)), text) << "length " << length;
    }
}

TEST(DecodeBase64, DecodesInPlace) {
    std::mt19937 rng(13);
    for (std::size_t length : {1u, 2u, 3u, 4u, 200u, 1001u}) {
        const std::string bytes = test::RandomBytes(rng, length);
        std::string buffer = Encode(bytes);
        const std::size_t decoded = DecodedLength(buffer);
        DecodeBase64(buffer, AsWritableBytes(buffer).first(decoded));
        EXPECT_EQ(buffer.substr(0, decoded), bytes) << "length " << length;
    }
}

}  // namespace
}  // namespace vantok
