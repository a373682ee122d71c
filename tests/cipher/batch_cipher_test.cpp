// The batch functions against one call per text, on every path the
// processor runs: random batches of texts of 0 to 300 bytes (both sides of
// the length where texts stop sharing lanes), a few of them of thousands
// of texts (the batch groups texts by length a few thousand at a time),
// with one key for all and with a key per text, and cipher texts of every
// padding, of junk characters and of lengths Decrypt refuses; results one
// after another in one buffer and each in a buffer of its own.
#include <vantok/core/batch_cipher.hpp>

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <vantok/core/base64.hpp>
#include <vantok/core/text_cipher.hpp>
#include <vantok/exception.hpp>

#include "dispatch.hpp"
#include "kernels.hpp"
#include "test_bytes.hpp"

namespace vantok {
namespace {

constexpr std::size_t MaxLength = 300;

struct Batch {
    std::vector<std::string> texts;
    std::vector<std::uint16_t> keys;

    std::vector<std::string_view> Views() const { return {texts.begin(), texts.end()}; }
};

// Up to `maxCount` texts without zero bytes, so that the exports read them
// whole; sizes drawn so that runs of short and long texts alternate.
Batch RandomPlainBatch(std::mt19937& rng, std::size_t maxCount = 150) {
    Batch batch;
    const std::size_t count = rng() % maxCount;
    for (std::size_t i = 0; i < count; ++i) {
        batch.texts.push_back(test::RandomBytes(rng, rng() % (MaxLength + 1), 1));
        batch.keys.push_back(static_cast<std::uint16_t>(rng()));
    }
    return batch;
}

std::string Result(const std::string& out, const std::vector<std::size_t>& offsets, std::size_t i) {
    return out.substr(offsets[i], offsets[i + 1] - offsets[i]);
}

class BatchPath : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (!UsePath(GetParam())) GTEST_SKIP() << "this processor cannot run the path";
    }
    void TearDown() override { UsePath(FastestPath()); }

    std::mt19937 rng{20261213};
};

TEST_P(BatchPath, EncryptBatchIsOneEncryptPerText) {
    for (int round = 0; round < 60; ++round) {
        const Batch batch = RandomPlainBatch(rng, round < 2 ? 20000 : 150);
        const std::vector<std::string_view> views = batch.Views();
        const bool keyPerText = round % 2 == 1;
        const std::uint16_t sharedKey = static_cast<std::uint16_t>(rng());

        std::string out(EncryptedBatchSize(views), '\0');
        std::vector<std::size_t> offsets(views.size() + 1, 12345);
        if (keyPerText) EncryptBatch(views, batch.keys, out, offsets);
        else EncryptBatch(views, sharedKey, out, offsets);

        ASSERT_EQ(offsets[0], 0u);
        ASSERT_EQ(offsets.back(), out.size());
        for (std::size_t i = 0; i < views.size(); ++i) {
            const std::uint16_t key = keyPerText ? batch.keys[i] : sharedKey;
            ASSERT_EQ(Result(out, offsets, i), EncryptText(batch.texts[i].c_str(), key))
                << "round " << round << ", text " << i << " of " << batch.texts[i].size()
                << " bytes";
        }

        // Each result in a buffer of its own, with guards after it.
        if (keyPerText) continue;
        std::vector<std::string> own;
        for (std::string_view text : views) own.emplace_back(EncodedLength(text.size()) + 2, '#');
        std::vector<char*> results;
        for (std::string& result : own) results.push_back(result.data());
        EncryptBatch(views, sharedKey, results);
        for (std::size_t i = 0; i < views.size(); ++i) {
            ASSERT_EQ(own[i], Result(out, offsets, i) + "##") << "round " << round << ", text " << i;
        }
    }
}

TEST_P(BatchPath, DecryptBatchIsOneDecryptPerText) {
    for (int round = 0; round < 60; ++round) {
        const Batch plain = RandomPlainBatch(rng);
        const bool keyPerText = round % 2 == 1;
        const std::uint16_t sharedKey = static_cast<std::uint16_t>(rng());
        // Cipher texts of the batch's texts, and among them junk of a valid
        // length and texts of a length Decrypt refuses.
        Batch batch;
        for (std::size_t i = 0; i < plain.texts.size(); ++i) {
            const std::uint16_t key = keyPerText ? plain.keys[i] : sharedKey;
            std::string text = EncryptText(plain.texts[i].c_str(), key);
            switch (rng() % 6) {
                case 0:
                    text = test::RandomBytes(rng, text.size(), 1);
                    break;
                case 1:
                    text.resize(rng() % (MaxLength + 1), '=');
                    break;
                default:
                    break;
            }
            batch.texts.push_back(text);
            batch.keys.push_back(key);
        }
        const std::vector<std::string_view> views = batch.Views();

        std::string out(DecryptedBatchSize(views), '\0');
        std::vector<std::size_t> offsets(views.size() + 1, 12345);
        std::vector<std::uint8_t> malformed(views.size(), 7);
        const std::size_t malformedCount =
            keyPerText ? DecryptBatch(views, batch.keys, out, offsets, malformed)
                       : DecryptBatch(views, sharedKey, out, offsets, malformed);

        std::size_t refused = 0;
        ASSERT_EQ(offsets.back(), out.size());
        for (std::size_t i = 0; i < views.size(); ++i) {
            const std::string& text = batch.texts[i];
            if (text.size() % 4 != 0) {
                EXPECT_THROW(DecryptText(text.c_str(), batch.keys[i]), Exception);
                ASSERT_EQ(malformed[i], 1) << "text " << i;
                ASSERT_EQ(offsets[i + 1], offsets[i]) << "text " << i;
                ++refused;
                continue;
            }
            ASSERT_EQ(malformed[i], 0) << "text " << i;
            const char* expected = DecryptText(text.c_str(), batch.keys[i]);
            ASSERT_EQ(Result(out, offsets, i), std::string(expected, DecodedLength(text)))
                << "round " << round << ", text " << i << ": \"" << text << '"';
        }
        EXPECT_EQ(malformedCount, refused);

        // Each result in a buffer of its own, with guards after it.
        if (keyPerText) continue;
        std::vector<std::string> own;
        for (std::size_t i = 0; i < views.size(); ++i) own.emplace_back(offsets[i + 1] - offsets[i] + 2, '#');
        std::vector<char*> results;
        for (std::string& result : own) results.push_back(result.data());
        std::vector<std::uint8_t> ownMalformed(views.size(), 7);
        EXPECT_EQ(DecryptBatch(views, sharedKey, results, ownMalformed), refused);
        EXPECT_EQ(ownMalformed, malformed);
        for (std::size_t i = 0; i < views.size(); ++i) {
            ASSERT_EQ(own[i], Result(out, offsets, i) + "##") << "round " << round << ", text " << i;
        }
    }
}

// Texts grouped by length a window of texts at a time: batches one text
// short of a window, a window, one more, and two windows and one, of texts
// of every length about where texts stop sharing lanes (and empty ones).
TEST_P(BatchPath, TextsAtTheBoundsOfLanesAndWindows) {
    const std::size_t lengths[] = {0, 1, LaneTextLimit - 1, LaneTextLimit, LaneTextLimit + 1, 2 * LaneTextLimit};
    for (const std::size_t count : {std::size_t{2047}, std::size_t{2048}, std::size_t{2049}, std::size_t{4097}}) {
        Batch batch;
        for (std::size_t i = 0; i < count; ++i) {
            batch.texts.push_back(test::RandomBytes(rng, lengths[(i * 7 + count) % std::size(lengths)], 1));
        }
        const std::vector<std::string_view> views = batch.Views();
        std::string out(EncryptedBatchSize(views), '\0');
        std::vector<std::size_t> offsets(views.size() + 1);
        EncryptBatch(views, 0x4d2, out, offsets);
        for (std::size_t i = 0; i < views.size(); ++i) {
            ASSERT_EQ(Result(out, offsets, i), EncryptText(batch.texts[i].c_str(), 0x4d2))
                << count << " texts, text " << i << " of " << batch.texts[i].size() << " bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, BatchPath, testing::ValuesIn(AllPaths),
                         [](const testing::TestParamInfo<Path>& info) {
                             return std::string(KernelsOf(info.param).name);
                         });

// Texts are counted here: zero bytes are enciphered like any other byte,
// as the kernels do for a text of the same bytes.
TEST(Batch, TextsMayHoldZeroBytes) {
    std::mt19937 rng(5);
    std::vector<std::string> texts;
    for (std::size_t length : {1, 2, 3, 40, 300}) texts.push_back(test::RandomBytes(rng, length) + '\0' + "x");
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    std::string out(EncryptedBatchSize(views), '\0');
    std::vector<std::size_t> offsets(views.size() + 1);
    EncryptBatch(views, 999, out, offsets);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string expected(EncodedLength(texts[i].size()), '\0');
        scalar::Encrypt(test::AsBytes(texts[i]).data(), texts[i].size(), 999, expected.data());
        EXPECT_EQ(Result(out, offsets, i), expected) << "text " << i;
    }

    // And they come back whole, zero bytes included.
    const std::vector<std::string> ciphers = {Result(out, offsets, 0), Result(out, offsets, 4)};
    const std::vector<std::string_view> cipherViews(ciphers.begin(), ciphers.end());
    std::string plain(DecryptedBatchSize(cipherViews), '\0');
    std::vector<std::size_t> plainOffsets(3);
    std::vector<std::uint8_t> malformed(2);
    EXPECT_EQ(DecryptBatch(cipherViews, 999, plain, plainOffsets, malformed), 0u);
    EXPECT_EQ(Result(plain, plainOffsets, 0), texts[0]);
    EXPECT_EQ(Result(plain, plainOffsets, 1), texts[4]);
}

TEST(Batch, EmptyBatchAndWrongSizesAreRefused) {
    std::string out;
    std::vector<std::size_t> offsets(1, 99);
    EncryptBatch({}, 1, out, offsets);
    EXPECT_EQ(offsets[0], 0u);

    const std::vector<std::string_view> texts = {"abc", "de"};
    std::string small(3, '\0');
    std::vector<std::size_t> twoOffsets(2), threeOffsets(3);
    std::vector<std::uint8_t> flags(2);
    const std::vector<std::uint16_t> oneKey = {1};
    EXPECT_THROW(EncryptBatch(texts, 1, small, threeOffsets), std::length_error);
    EXPECT_THROW(EncryptBatch(texts, 1, out, twoOffsets), std::length_error);
    EXPECT_THROW(EncryptBatch(texts, oneKey, out, threeOffsets), std::invalid_argument);
    const std::vector<std::string_view> ciphers = {"QUJD", "QUJDREVG"};
    EXPECT_THROW(DecryptBatch(ciphers, 1, small, threeOffsets, flags), std::length_error);
}

// DecryptBatch finds each result's place as it goes: an output a byte or
// two short, where only the last result does not fit, is refused, and
// nothing is written past its end.
TEST(Batch, DecryptBatchWritesNothingPastTheOutput) {
    const std::vector<std::string_view> ciphers = {"QUJD", "", "QUJDREVG", "QUI=", "QUJDRA=="};
    const std::size_t needed = DecryptedBatchSize(ciphers);
    ASSERT_EQ(needed, 15u);
    std::vector<std::size_t> offsets(ciphers.size() + 1);
    std::vector<std::uint8_t> flags(ciphers.size());
    for (std::size_t shortBy : {1, 2}) {
        std::string buffer(needed + 4, '#');
        const std::span<char> output(buffer.data(), needed - shortBy);
        EXPECT_THROW(DecryptBatch(ciphers, 1, output, offsets, flags), std::length_error) << shortBy;
        EXPECT_EQ(buffer.substr(needed - shortBy), std::string(shortBy + 4, '#')) << shortBy;
    }
}

}  // namespace
}  // namespace vantok
