#include <vantok/core/byte_text.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include <vantok/core/text_cipher.hpp>
#include <vantok/exception.hpp>

#include <vantok/core/base64.hpp>

#include "byte_cipher.hpp"
#include "known_answers.hpp"
#include "test_bytes.hpp"

namespace vantok {
namespace {

// The counted functions give what the terminated ones give, for texts the
// terminated ones can carry, across the lengths where the kernels change
// from vectors to their scalar ends.
TEST(ByteText, AgreesWithTheTerminatedFunctions) {
    std::mt19937 rng(7);
    for (std::size_t length : {0, 1, 2, 3, 4, 47, 48, 49, 95, 96, 97, 200, 4099}) {
        const std::string plain = test::RandomBytes(rng, length, 1);
        const std::string cipher = EncryptText(plain.c_str(), 37);
        EXPECT_EQ(EncryptBytes(plain, 37), cipher) << length;
        EXPECT_EQ(DecryptBytes(cipher, 37), plain) << length;
        EXPECT_EQ(DecryptBytes(cipher, 65573), plain) << length;
    }
    EXPECT_EQ(EncryptBytes("Hello, world", 37), "SLbnft5SUxrFrg9/");
}

// Each function on its own against the known answers, whose cipher texts
// come from outside this library.
TEST(ByteText, GivesTheKnownAnswers) {
    for (const test::KnownAnswer& a : test::KnownAnswers()) {
        EXPECT_EQ(EncryptBytes(a.text, a.key), a.cipher) << a.text.size() << " bytes, key " << a.key;
        EXPECT_EQ(EncryptText(a.text.c_str(), a.key), a.cipher) << a.text.size() << " bytes, key " << a.key;
        EXPECT_EQ(DecryptBytes(a.cipher, a.key), a.text) << a.cipher << ", key " << a.key;
        EXPECT_EQ(DecryptText(a.cipher.c_str(), a.key), a.text) << a.cipher << ", key " << a.key;
    }
    const std::string text = test::LongKnownText();
    for (const test::LongKnownAnswer& a : test::LongKnownAnswers()) {
        for (const std::string& cipher : {EncryptBytes(text, a.key), std::string(EncryptText(text.c_str(), a.key))}) {
            ASSERT_EQ(cipher.size(), test::LongKnownCipherLength) << "key " << a.key;
            EXPECT_EQ(cipher.substr(cipher.size() - a.cipherTail.size()), a.cipherTail) << "key " << a.key;
            EXPECT_EQ(DecryptBytes(cipher, a.key), text) << "key " << a.key;
        }
    }
}

TEST(ByteText, CarriesZeroBytes) {
    const std::string plain("a\0b\0\0c", 6);
    const std::string cipher = EncryptBytes(plain, 1234);
    EXPECT_EQ(cipher.size(), 8u);
    EXPECT_EQ(DecryptBytes(cipher, 1234), plain);
}

TEST(ByteText, RefusesCipherTextsOfABadLength) {
    for (const char* text : {"a", "ab", "abc", "abcde"}) {
        try {
            DecryptBytes(text, 37);
            ADD_FAILURE() << text;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
        }
    }
}

// Another reading of the step's constants runs byte by byte, a piece at a
// time: across the pieces' boundaries it gives the Base64 text of the whole
// text enciphered in one run, and deciphers back; the library's reading
// given by name is the default.
TEST(ByteText, RunsEitherReadingOfTheKeyStep) {
    std::mt19937 rng(11);
    for (std::size_t length : {0, 1, 2, 3, 17, 3071, 3072, 3073, 3 * 1024 * 3 + 1}) {
        const std::string plain = test::RandomBytes(rng, length, 0);
        std::string cipher(length, '\0');
        EncipherBytes(test::AsBytes(plain), 4242, test::AsWritableBytes(cipher), DecimalKeyStep);
        std::string text(EncodedLength(length), '\0');
        EncodeBase64(test::AsBytes(cipher), text);
        EXPECT_EQ(EncryptBytes(plain, 4242, DecimalKeyStep), text) << length;
        EXPECT_EQ(DecryptBytes(text, 4242, DecimalKeyStep), plain) << length;
        EXPECT_EQ(EncryptBytes(plain, 4242, LibraryKeyStep), EncryptBytes(plain, 4242)) << length;
    }
}

// The decimal reading's multiplier is even, so each step halves the
// register values two keys can differ in: after 16 bytes a cipher text
// deciphers alike under every key. The library's odd multiplier keeps them
// apart.
TEST(ByteText, UnderTheDecimalReadingAnyKeyDeciphersFromByte16On) {
    const std::string plain = "The quick brown fox jumps over the lazy dog";
    for (const auto& [step, alike] : {std::pair{DecimalKeyStep, true}, std::pair{LibraryKeyStep, false}}) {
        const std::string cipher = EncryptBytes(plain, 4242, step);
        for (std::int32_t key : {0, 1, 37, 31337, 65535}) {
            const std::string other = DecryptBytes(cipher, key, step);
            EXPECT_EQ(other.substr(16) == plain.substr(16), alike) << step.multiplier << ", key " << key;
        }
    }
}

}  // namespace
}  // namespace vantok
