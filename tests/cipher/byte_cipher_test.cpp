#include "byte_cipher.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "test_bytes.hpp"

namespace vantok {
namespace {

using test::AsBytes;
using test::AsWritableBytes;

std::string Encipher(const std::string& plain, std::uint16_t key) {
    std::string cipher(plain.size(), '\0');
    EncipherBytes(AsBytes(plain), key, AsWritableBytes(cipher));
    return cipher;
}

std::string Decipher(const std::string& cipher, std::uint16_t key) {
    std::string plain(cipher.size(), '\0');
    DecipherBytes(AsBytes(cipher), key, AsWritableBytes(plain));
    return plain;
}

// Worked by hand from the register step: for "ABC" and key 0x1234, the first
// byte is 0x41 ^ 0x12 = 0x53 and the register becomes
// (0x1234 + 0x53) * 0x0691 + 0x0813 = 0xB08A (mod 2^16), so the second is
// 0x42 ^ 0xB0 = 0xF2, and so on.
TEST(ByteCipher, MatchesWorkedVectors) {
    struct Vector {
        std::string plain;
        std::uint16_t key;
        std::string cipher;
    };
    const Vector vectors[] = {
        {"ABC", 0x1234, "\x53\xf2\x34"},
        {"Hello, world", 37, "\x48\xb6\xe7\x7e\xde\x52\x53\x1a\xc5\xae\x0f\x7f"},
        {"\xc7\xd1\xb1\xb9\xbe\xee", 37, "\xc7\xc4\x6b\xb5\x1e\x63"},  // "한국어" in code page 949
        {std::string(4, '\0'), 0xffff, "\xff\x8b\x82\x06"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(Encipher(v.plain, v.key), v.cipher) << v.plain;
        EXPECT_EQ(Decipher(v.cipher, v.key), v.plain) << v.plain;
    }
}

TEST(ByteCipher, FirstByteDependsOnlyOnTheKeysHighByte) {
    for (unsigned key = 0; key < 256; ++key) {
        ASSERT_EQ(Encipher("Q", static_cast<std::uint16_t>(key)), "Q") << key;
    }
    const std::string plain = "same high byte, other low byte";
    const std::string a = Encipher(plain, 0x4A00);
    const std::string b = Encipher(plain, 0x4AFF);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_NE(a.substr(1), b.substr(1));
}

TEST(ByteCipher, PlainByteEqualToRegisterHighByteGivesZero) {
    EXPECT_EQ(Encipher("\x7b", 0x7b00), std::string(1, '\0'));
    // The same in the middle of a text, with the register the prefix left.
    const std::string prefix = "prefix";
    std::string scratch(prefix.size(), '\0');
    const std::uint16_t reg = EncipherBytes(AsBytes(prefix), 0x2222, AsWritableBytes(scratch));
    const std::string cipher = Encipher(prefix + static_cast<char>(reg >> 8), 0x2222);
    EXPECT_EQ(cipher.back(), '\0');
}

TEST(ByteCipher, ChangingOneByteLeavesTheBytesBeforeIt) {
    const std::string plain(40, 'a');
    std::string changed = plain;
    changed[20] = 'b';
    const std::string a = Encipher(plain, 999);
    const std::string b = Encipher(changed, 999);
    EXPECT_EQ(a.substr(0, 20), b.substr(0, 20));
    EXPECT_NE(a[20], b[20]);
    EXPECT_NE(a.substr(21), b.substr(21));
}

TEST(ByteCipher, RoundTripsWholeInPlaceAndPiecewise) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<unsigned> anyKey(0, 0xffff);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (std::size_t n : {4096u, 5000u, 65537u}) lengths.push_back(n);
    for (std::size_t length : lengths) {
        const auto key = static_cast<std::uint16_t>(anyKey(rng));
        const std::string plain = test::RandomBytes(rng, length);
        const std::string cipher = Encipher(plain, key);
        ASSERT_EQ(Decipher(cipher, key), plain) << "length " << length << " key " << key;

        std::string inPlace = plain;
        EncipherBytes(AsBytes(inPlace), key, AsWritableBytes(inPlace));
        ASSERT_EQ(inPlace, cipher);
        DecipherBytes(AsBytes(inPlace), key, AsWritableBytes(inPlace));
        ASSERT_EQ(inPlace, plain);

        // Continuing from the returned register gives the same as one call.
        const std::size_t half = length / 2;
        std::string pieces(length, '\0');
        const std::uint16_t middle = EncipherBytes(AsBytes(plain).first(half), key,
                                                   AsWritableBytes(pieces).first(half));
        EncipherBytes(AsBytes(plain).subspan(half), middle, AsWritableBytes(pieces).subspan(half));
        ASSERT_EQ(pieces, cipher);
    }
}

// A wrong key gives as many bytes, in general other ones, all the way
// through: the register step is a full-period map, so the key's influence
// never dies out.
TEST(ByteCipher, WrongKeyStaysWrongThroughoutTheText) {
    std::mt19937 rng(5);
    const std::string plain = test::RandomBytes(rng, 4000);
    const std::uint16_t key = 0x5a5a;
    const std::string cipher = Encipher(plain, key);
    for (std::uint16_t wrong : {0x5a5b, 0x5aff, 0x0000, 0xa5a5, 0x5b5a}) {
        const std::string guess = Decipher(cipher, wrong);
        ASSERT_EQ(guess.size(), plain.size());
        std::size_t matching = 0;
        for (std::size_t i = 16; i < plain.size(); ++i) matching += guess[i] == plain[i];
        // Chance alone matches about 1 byte in 256.
        EXPECT_LT(matching, plain.size() / 50) << "wrong key " << wrong;
        if ((wrong >> 8) == (key >> 8)) {
            EXPECT_EQ(guess[0], plain[0]) << "wrong key " << wrong;
        }
    }
}

}  // namespace
}  // namespace vantok
