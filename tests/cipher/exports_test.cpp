// The two exports, called the way a program that loads the library does.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "known_answers.hpp"
#include "loaded_library.hpp"
#include "test_bytes.hpp"

namespace vantok::test {
namespace {

std::string Encrypt(const std::string& text, std::int32_t key) {
    return LoadedLibrary::Get().Encrypt(text.c_str(), key);
}

std::string Decrypt(const std::string& text, std::int32_t key) {
    return LoadedLibrary::Get().Decrypt(text.c_str(), key);
}

TEST(Exports, EmptyAndNullTextsGiveTheEmptyText) {
    const auto& lib = LoadedLibrary::Get();
    EXPECT_STREQ(lib.Encrypt(nullptr, 37), "");
    EXPECT_STREQ(lib.Encrypt("", 37), "");
    EXPECT_STREQ(lib.Decrypt(nullptr, 37), "");
    EXPECT_STREQ(lib.Decrypt("", 37), "");
}

TEST(Exports, EncryptGivesTheBase64OfTheCipherBytes) {
    // The cipher bytes of these texts are worked out in the byte cipher's
    // tests; here they come back in their Base64 form.
    EXPECT_EQ(Encrypt("ABC", 0x1234), "U/I0");
    EXPECT_EQ(Encrypt("Hello, world", 37), "SLbnft5SUxrFrg9/");
    EXPECT_EQ(Encrypt("\xc7\xd1\xb1\xb9\xbe\xee", 37), "x8RrtR5j");
    EXPECT_EQ(Decrypt("x8RrtR5j", 37), "\xc7\xd1\xb1\xb9\xbe\xee");
    EXPECT_EQ(Encrypt("Q", 37), "UQ==");
}

// Keys whose bit 15 is set, and keys beyond 16 bits (known_answers.hpp).
TEST(Exports, KnownAnswersForKeysWithTheHighBitSet) {
    for (const KnownAnswer& a : KnownAnswers()) {
        EXPECT_EQ(Encrypt(a.text, a.key), a.cipher) << a.text.size() << " bytes, key " << a.key;
        EXPECT_EQ(Decrypt(a.cipher, a.key), a.text) << a.cipher << ", key " << a.key;
    }
}

TEST(Exports, OnlyTheLowSixteenBitsOfTheKeyAct) {
    const std::string text = "keys alike in their low half";
    const std::pair<std::int32_t, std::int32_t> alike[] = {
        {37, 37 + 65536}, {37, 37 - 65536 * 3}, {-1, 65535}, {INT32_MIN, 0},
        {INT32_MAX, 65535}, {-65536 + 5, 5}, {0x7fff1234, 0x1234},
    };
    for (const auto& [a, b] : alike) {
        EXPECT_EQ(Encrypt(text, a), Encrypt(text, b)) << a << " and " << b;
        EXPECT_EQ(Decrypt(Encrypt(text, a), b), text) << a << " and " << b;
    }
    EXPECT_NE(Encrypt(text, 37), Encrypt(text, 38));
}

TEST(Exports, RoundTripTextsOfEveryByteValue) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<std::int32_t> anyKey(INT32_MIN, INT32_MAX);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (std::size_t n : {3071u, 3072u, 3073u, 4096u, 9001u}) lengths.push_back(n);
    for (std::size_t length : lengths) {
        const std::int32_t key = anyKey(rng);
        const std::string text = RandomBytes(rng, length, 1);
        const std::string cipher = Encrypt(text, key);
        ASSERT_EQ(cipher.size(), 4 * ((length + 2) / 3)) << "length " << length;
        ASSERT_EQ(Decrypt(cipher, key), text) << "length " << length << " key " << key;
    }
}

TEST(Exports, TextEndsAtTheFirstZeroByte) {
    const char text[] = "before\0after";
    EXPECT_EQ(LoadedLibrary::Get().Encrypt(text, 5), Encrypt("before", 5));
}

TEST(Exports, AResultMayBeTheNextCallsInput) {
    const auto& lib = LoadedLibrary::Get();
    const std::string text = "passed straight back in";
    EXPECT_EQ(lib.Decrypt(lib.Encrypt(text.c_str(), 9), 9), text);
    const std::string twice = lib.Encrypt(lib.Encrypt(text.c_str(), 9), 9);
    EXPECT_EQ(twice, Encrypt(Encrypt(text, 9), 9));
}

TEST(Exports, WrongKeyGivesTheSameNumberOfBytes) {
    // With these wrong keys the plain text holds no zero byte, so the C
    // string's length is the whole count.
    const std::string text(60, 'x');
    const std::string cipher = Encrypt(text, 1000);
    for (const std::int32_t wrongKey : {1001, 999, 0x83e8}) {
        const std::string wrong = Decrypt(cipher, wrongKey);
        EXPECT_NE(wrong, text) << "key " << wrongKey;
        EXPECT_EQ(wrong.size(), text.size()) << "key " << wrongKey;
    }
    // The same high byte deciphers the first byte alike.
    EXPECT_EQ(Decrypt(cipher, 1001)[0], text[0]);
}

// Decrypt throws vantok::Exception straight through the C boundary into
// this program, which loaded the library with RTLD_LOCAL: the program catches
// it by its own copy of the type and as std::exception.
TEST(Exports, DecryptRefusesAMalformedLengthWithACatchableException) {
    const auto& lib = LoadedLibrary::Get();
    const char* kept = lib.Encrypt("kept", 1);
    const std::string keptCopy = kept;
    for (const char* text : {"A", "AA", "AAA", "AAAAA", "AAAAAAA"}) {
        try {
            lib.Decrypt(text, 1);
            ADD_FAILURE() << "no exception for " << text;
        } catch (const vantok::Exception& e) {
            EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
        }
        try {
            lib.Decrypt(text, 1);
            ADD_FAILURE() << "no exception for " << text;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
        }
    }
    // A failed call leaves the last result as it was.
    EXPECT_EQ(kept, keptCopy);
    EXPECT_NO_THROW(lib.Decrypt("AAAAAAAA", 1));
}

}  // namespace
}  // namespace vantok::test
