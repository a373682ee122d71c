// Every instruction set's kernels against the scalar ones, on all lengths
// up to 600, at random alignments, with random keys, and on cipher texts full
// of characters outside the alphabet and stray "=". Paths the processor
// cannot run are skipped.
#include "dispatch.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <vantok/core/base64.hpp>
#include <vantok/core/buffer_cipher.hpp>
#include <vantok/core/text_cipher.hpp>
#include <vantok/exception.hpp>

#include "byte_cipher.hpp"
#include "test_bytes.hpp"

namespace vantok {
namespace {

constexpr std::size_t MaxLength = 600;
constexpr std::uint8_t Untouched = 0xa5;

// A buffer with `length` bytes in use at a random offset, and guard bytes
// around them that no kernel may write.
class GuardedBuffer {
public:
    GuardedBuffer(std::mt19937& rng, std::size_t length)
        : offset_(std::uniform_int_distribution<std::size_t>(0, 63)(rng)),
          length_(length),
          bytes_(offset_ + length + 64, Untouched) {}

    std::uint8_t* data() {
        return bytes_.data() + offset_;
    }
    char* chars() {
        return reinterpret_cast<char*>(data());
    }
    std::string Contents() const {
        return {bytes_.begin() + offset_, bytes_.begin() + offset_ + length_};
    }

    bool GuardsIntact() const {
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            const bool inUse = i >= offset_ && i < offset_ + length_;
            if (!inUse && bytes_[i] != Untouched) return false;
        }
        return true;
    }

private:
    std::size_t offset_;
    std::size_t length_;
    std::vector<std::uint8_t> bytes_;
};

// Characters a decoder may meet: mostly the alphabet, with "=", bytes from
// 128 up, and the neighbours of every run in the alphabet mixed in.
std::string CipherTextLike(std::mt19937& rng, std::size_t length) {
    static const std::string awkward = std::string("=/+@[`{:*-\0\x7f\x80\xff \n", 16) + "AZaz09";
    std::string s(length, '\0');
    for (char& c : s) {
        switch (rng() % 4) {
            case 0:
                c = static_cast<char>(rng());
                break;
            case 1:
                c = awkward[rng() % awkward.size()];
                break;
            default:
                c = Base64Alphabet[rng() % 64];
                break;
        }
    }
    return s;
}

std::uint16_t RandomKey(std::mt19937& rng) {
    return static_cast<std::uint16_t>(rng());
}

// Decoding and deciphering written out from their definitions, with none of
// the library's tables or register helpers: every character outside the
// alphabet reads as 63, each group of four gives three bytes, and each byte
// is XORed with the register's high byte before the register steps with it
// (by the library's constants unless `step` gives others). `registers`, when
// given, gets the register after each byte.
std::string DecryptWrittenOut(const std::string& text, std::uint16_t key,
                              std::vector<std::uint16_t>* registers = nullptr,
                              KeyStep step = {0x0691, 0x0813}) {
    const auto value = [](unsigned char c) -> unsigned {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : 63;
    };
    std::string plain;
    unsigned k = key;
    for (std::size_t at = 0; at + 4 <= text.size(); at += 4) {
        const unsigned bits = value(text[at]) << 18 | value(text[at + 1]) << 12 |
                              value(text[at + 2]) << 6 | value(text[at + 3]);
        for (const unsigned c : {bits >> 16, bits >> 8 & 0xff, bits & 0xff}) {
            plain += static_cast<char>(c ^ k >> 8);
            k = ((k + c) * step.multiplier + step.increment) & 0xffff;
            if (registers != nullptr) registers->push_back(static_cast<std::uint16_t>(k));
        }
    }
    return plain;
}

}  // namespace

// Test failures name the path rather than its bytes.
void PrintTo(Path path, std::ostream* out) {
    *out << KernelsOf(path).name;
}

namespace {

class KernelPath : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (!IsSupported(GetParam())) GTEST_SKIP() << "this processor cannot run the path";
    }
    void TearDown() override {
        UsePath(FastestPath());
    }

    const Kernels& kernels() const {
        return KernelsOf(GetParam());
    }
    const Kernels& reference() const {
        return KernelsOf(Path::Scalar);
    }

    std::mt19937 rng{20261212};
};

TEST_P(KernelPath, EncryptMatchesScalar) {
    for (std::size_t length = 0; length <= MaxLength; ++length) {
        const std::string plainText = test::RandomBytes(rng, length);
        GuardedBuffer plain(rng, length);
        std::copy(plainText.begin(), plainText.end(), plain.data());
        const std::uint16_t key = RandomKey(rng);
        const std::size_t textLength = EncodedLength(length);

        GuardedBuffer expected(rng, textLength), actual(rng, textLength);
        const auto expectedKey = reference().encrypt(plain.data(), length, key, expected.chars());
        const auto actualKey = kernels().encrypt(plain.data(), length, key, actual.chars());
        ASSERT_EQ(actual.Contents(), expected.Contents()) << "length " << length << ", key " << key;
        ASSERT_EQ(actualKey, expectedKey) << "length " << length;
        ASSERT_TRUE(actual.GuardsIntact()) << "length " << length;
    }
}

// Every group count with each byte count its padding allows; the register
// each returns, from which a longer text's next groups go on, is the one
// after its n bytes.
TEST_P(KernelPath, DecryptMatchesScalar) {
    for (std::size_t groups = 0; groups <= MaxLength / 4; ++groups) {
        for (std::size_t padding = 0; padding < 3 && padding <= 3 * groups; ++padding) {
            const std::size_t n = 3 * groups - padding;
            const std::string chars = CipherTextLike(rng, 4 * groups);
            GuardedBuffer text(rng, chars.size());
            std::copy(chars.begin(), chars.end(), text.data());
            const std::uint16_t key = RandomKey(rng);

            GuardedBuffer expected(rng, n), actual(rng, n);
            reference().decrypt(text.chars(), groups, key, expected.data(), n);
            const std::uint16_t after = kernels().decrypt(text.chars(), groups, key, actual.data(), n);
            ASSERT_EQ(actual.Contents(), expected.Contents())
                << n << " bytes of \"" << chars << "\", key " << key;
            ASSERT_TRUE(actual.GuardsIntact()) << n << " bytes of " << groups << " groups";
            std::vector<std::uint16_t> registers;
            DecryptWrittenOut(chars, key, &registers);
            ASSERT_EQ(after, n == 0 ? key : registers[n - 1]) << n << " bytes of " << groups << " groups";
        }
    }
}

// A cipher text's inner groups, as a long text's pieces are deciphered one
// after another, under both readings of the key step: every group, the last
// one too, is read without padding ("=" reads as 63), and the register
// returned, from which the next piece goes on, is the one after the last
// byte.
TEST_P(KernelPath, DecryptGroupsIntoReturnsTheRegisterAfterTheGroups) {
    ASSERT_TRUE(UsePath(GetParam()));
    for (const KeyStep step : {LibraryKeyStep, DecimalKeyStep}) {
        for (std::size_t groups = 0; groups <= MaxLength / 4; ++groups) {
            std::string chars = CipherTextLike(rng, 4 * groups);
            // Padding, were it read, would drop one or two bytes.
            if (groups % 3 != 0) chars.replace(chars.size() - groups % 3, groups % 3, groups % 3, '=');
            const std::uint16_t key = RandomKey(rng);
            std::vector<std::uint16_t> registers;
            const std::string expected = DecryptWrittenOut(chars, key, &registers, step);

            GuardedBuffer actual(rng, expected.size());
            const std::uint16_t after = DecryptGroupsInto(chars, key, {actual.data(), expected.size()}, step);
            const std::string where = std::to_string(groups) + " groups, multiplier " +
                                      std::to_string(step.multiplier) + ", key " + std::to_string(key);
            ASSERT_EQ(actual.Contents(), expected) << where;
            ASSERT_EQ(after, groups == 0 ? key : registers.back()) << where;
            ASSERT_TRUE(actual.GuardsIntact()) << where;
        }
    }
}

// The leading groups of zero-terminated texts around each path's step and
// piece ends, under limits around them: no more groups than the limit
// allows, only groups the text goes on after, their bytes and the register
// after them as the written-out decryption has them, and nothing written
// past them.
TEST_P(KernelPath, DecryptLeadingTakesOnlyGroupsTheTextGoesOnAfter) {
    const std::string text = [&] {
        std::string chars = CipherTextLike(rng, (40 << 10) + 8);
        for (char& c : chars) c = c == '\0' ? '=' : c;
        return chars;
    }();
    std::vector<std::uint16_t> registers;
    const std::string expected = DecryptWrittenOut(text, 0x1234, &registers);
    for (const std::size_t length : {0, 4, 252, 256, 260, 508, 512, 516, 768, 16380, 16384, 16388, 16640,
                                     32768, 33024, 33028, 40 << 10}) {
        const std::string cipherText = text.substr(0, length);
        for (const std::size_t limit : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                                        std::size_t{4096}, std::size_t{4160}, std::size_t{8193}, length / 4}) {
            std::uint16_t key = 0x1234;
            GuardedBuffer plain(rng, 3 * limit);
            const std::size_t groups = kernels().decryptLeading(cipherText.c_str(), limit, &key, plain.data());
            const std::string where = "length " + std::to_string(length) + ", limit " + std::to_string(limit);
            ASSERT_LE(groups, limit) << where;
            ASSERT_LT(4 * groups, std::max<std::size_t>(length, 1)) << where;
            ASSERT_EQ(plain.Contents().substr(0, 3 * groups), expected.substr(0, 3 * groups)) << where;
            ASSERT_EQ(key, groups == 0 ? 0x1234 : registers[3 * groups - 1]) << where;
            ASSERT_TRUE(std::all_of(plain.data() + 3 * groups, plain.data() + 3 * limit,
                                    [](std::uint8_t b) { return b == Untouched; }))
                << where;
            ASSERT_TRUE(plain.GuardsIntact()) << where;
        }
    }
}

// Every byte value in every position of a text long enough for a path's
// main loop and its end (the widest step takes 64 groups), so no character
// can hide behind random sampling.
// A byte read differently deciphers differently, so Decrypt shows it. Held
// to the written-out decryption, so that the scalar path is checked too.
TEST_P(KernelPath, DecryptReadsEveryByteValueAlike) {
    constexpr std::size_t groups = 72;
    std::mt19937 texts(40);
    std::string text(4 * groups, '\0');
    for (char& c : text) c = Base64Alphabet[texts() % 64];
    for (std::size_t position = 0; position < text.size(); ++position) {
        const char original = text[position];
        for (int value = 0; value < 256; ++value) {
            text[position] = static_cast<char>(value);
            std::uint8_t actual[3 * groups];
            kernels().decrypt(text.data(), groups, 0x5a5a, actual, 3 * groups);
            ASSERT_EQ(std::string(actual, actual + 3 * groups), DecryptWrittenOut(text, 0x5a5a))
                << "byte " << value << " at " << position;
        }
        text[position] = original;
    }
}

// Lanes of random texts and keys, as many lanes as the round draws, of
// lengths near one another (as the batch groups them) or scattered, around
// the vectors' widths and up to the longest a lane takes. Each lane must
// write its text's Encrypt and nothing around it.
TEST_P(KernelPath, EncryptLanesMatchesScalar) {
    for (std::size_t longest = 0; longest <= LaneTextLimit; longest += longest < 100 ? 1 : 13) {
        const std::size_t count = 1 + rng() % BatchLanes;
        const bool scattered = rng() % 3 == 0;
        std::vector<std::string> plains;
        std::vector<GuardedBuffer> texts, expected;
        PlainLanes lanes;
        for (std::size_t lane = 0; lane < count; ++lane) {
            const std::size_t spread = scattered ? longest + 1 : std::min<std::size_t>(longest + 1, 4);
            plains.push_back(test::RandomBytes(rng, longest - rng() % spread));
            texts.emplace_back(rng, EncodedLength(plains[lane].size()));
            expected.emplace_back(rng, EncodedLength(plains[lane].size()));
            lanes.keys[lane] = RandomKey(rng);
            lanes.sizes[lane] = plains[lane].size();
        }
        for (std::size_t lane = 0; lane < count; ++lane) {
            lanes.from[lane] = test::AsBytes(plains[lane]).data();
            lanes.to[lane] = texts[lane].chars();
            reference().encrypt(lanes.from[lane], lanes.sizes[lane], lanes.keys[lane],
                                expected[lane].chars());
        }
        kernels().encryptLanes(lanes, count);
        for (std::size_t lane = 0; lane < count; ++lane) {
            ASSERT_EQ(texts[lane].Contents(), expected[lane].Contents())
                << "lane " << lane << " of " << count << ", " << lanes.sizes[lane] << " bytes";
            ASSERT_TRUE(texts[lane].GuardsIntact()) << "lane " << lane << " of " << count;
        }
    }
}

// The whole of Encrypt and Decrypt with the path in use, on both sides of
// the sizes where the paths go from their main loops to their ends (48-byte
// blocks to encrypt, 48 and 96 bytes a step to decrypt).
TEST_P(KernelPath, TextsMatchScalarPathAndRoundTrip) {
    for (std::size_t length : {0, 1, 2, 3, 16, 47, 48, 49, 72, 95, 96, 97, 98, 3072, 10000}) {
        std::string plain = test::RandomBytes(rng, length);
        for (char& c : plain) c = c == '\0' ? 'z' : c;
        const std::int32_t key = static_cast<std::int32_t>(rng());

        ASSERT_TRUE(UsePath(Path::Scalar));
        const std::string expectedCipher = EncryptText(plain.c_str(), key);
        std::string junk = CipherTextLike(rng, 4 * (length / 3 + 1));
        for (char& c : junk) c = c == '\0' ? '=' : c;  // the text ends at a zero byte
        const std::string expectedJunkPlain(DecryptText(junk.c_str(), key), DecodedLength(junk));

        ASSERT_TRUE(UsePath(GetParam()));
        EXPECT_EQ(EncryptText(plain.c_str(), key), expectedCipher) << "length " << length;
        EXPECT_EQ(DecryptText(expectedCipher.c_str(), key), plain) << "length " << length;
        EXPECT_EQ(std::string(DecryptText(junk.c_str(), key), DecodedLength(junk)),
                  expectedJunkPlain)
            << "text \"" << junk << '"';
    }
}

// Long texts, whose length Decrypt finds a piece at a time as it deciphers
// them: cut from one text of stray "=" and characters outside the alphabet,
// with their zero byte near every multiple of 4 KiB up to 52 KiB, so that
// texts end at and around every place a piece can end, some of them with
// a last group that carries one or two bytes. Taken longer and
// longer, then shorter and shorter, then a long one and shorter ones after
// it, so that each result goes to storage too small for it, large enough,
// or so large that it is given back. A length that is not a multiple of 4
// is refused and leaves the previous result as it was.
TEST_P(KernelPath, LongTextsMatchWrittenOut) {
    ASSERT_TRUE(UsePath(GetParam()));
    std::string text = CipherTextLike(rng, (4 << 20) + 8);
    for (char& c : text) c = c == '\0' ? '=' : c;
    std::vector<std::size_t> lengths;
    for (std::size_t end = 4096; end <= 52 << 10; end += 4096) {
        for (int offset : {-8, -4, -1, 0, 1, 4, 8}) lengths.push_back(end + offset);
        // Two bytes in the last group at end - 4, one at end - 8 and end + 8,
        // and at end itself one, two or three in turn.
        text.replace(end - 4 - 1, 1, "=");
        text.replace(end - 8 - 2, 2, "==");
        text.replace(end + 8 - 2, 2, "=A");
        if (end / 4096 % 3 == 0) text.replace(end - 1, 1, "=");
        if (end / 4096 % 3 == 1) text.replace(end - 2, 2, "==");
    }
    const std::uint16_t key = RandomKey(rng);
    const std::string expected = DecryptWrittenOut(text, key);
    lengths.insert(lengths.end(), lengths.rbegin(), lengths.rend());
    lengths.insert(lengths.end(), {4 << 20, 20480, 20480, 20480, 4 << 20, (4 << 20) + 2});
    const char* previous = DecryptText("QUJD", key);
    std::string previousCopy(previous, 3);
    for (std::size_t length : lengths) {
        const std::string cipherText = text.substr(0, length);
        if (length % 4 != 0) {
            EXPECT_THROW(DecryptText(cipherText.c_str(), key), Exception) << "length " << length;
            ASSERT_EQ(std::string(previous, previousCopy.size()), previousCopy) << "length " << length;
            continue;
        }
        const std::size_t size = DecodedLength(cipherText);
        previous = DecryptText(cipherText.c_str(), key);
        previousCopy.assign(previous, size);
        ASSERT_EQ(previousCopy, expected.substr(0, size)) << "length " << length;
        ASSERT_EQ(previous[size], '\0') << "length " << length;
    }
}

// Long texts whose terminating zero is followed by more characters, as in a
// buffer a text has been written into over a longer one: Decrypt must stop
// at the zero wherever it lies in a 256-character step of the scan for it or
// in a 16 KiB piece, so every length that is a multiple of 4 is taken
// through a few steps on both sides of 16, 32 and 48 KiB and in between.
// The thread's result storage is made large first, so that each length's
// leading groups are deciphered while its zero is looked for.
TEST_P(KernelPath, LongTextsStopAtTheirZeroWithCharactersAfterIt) {
    ASSERT_TRUE(UsePath(GetParam()));
    std::string text = CipherTextLike(rng, (52 << 10) + 8);
    for (char& c : text) c = c == '\0' ? '=' : c;
    const std::uint16_t key = RandomKey(rng);
    const std::string expected = DecryptWrittenOut(text, key);
    DecryptText(text.c_str(), key);
    DecryptText(text.c_str(), key);
    std::vector<std::size_t> lengths;
    for (const std::size_t stepsFrom : {(16 << 10) - 512, (24 << 10) - 256, (32 << 10) - 512, (48 << 10) - 512}) {
        for (std::size_t length = stepsFrom; length < stepsFrom + 1024; length += 4) lengths.push_back(length);
    }
    std::string buffer = text;
    for (const std::size_t length : lengths) {
        buffer[length] = '\0';
        const std::size_t size = DecodedLength(text.substr(0, length));
        const char* plain = DecryptText(buffer.c_str(), key);
        buffer[length] = text[length];
        ASSERT_EQ(std::string(plain, size), expected.substr(0, size)) << "length " << length;
        ASSERT_EQ(plain[size], '\0') << "length " << length;
    }
}

// Readable memory that ends right after a text's terminating zero, followed
// by a page that cannot be read.
class TextBeforeUnreadablePage {
public:
    explicit TextBeforeUnreadablePage(const std::string& text) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        readable_ = (text.size() + 1 + page - 1) / page * page;
        size_ = readable_ + page;
        void* mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<char*>(mapped);
        if (mprotect(base_ + readable_, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
        text_ = base_ + readable_ - (text.size() + 1);
        std::copy(text.begin(), text.end(), text_);
        text_[text.size()] = '\0';
    }
    ~TextBeforeUnreadablePage() {
        munmap(base_, size_);
    }
    TextBeforeUnreadablePage(const TextBeforeUnreadablePage&) = delete;
    TextBeforeUnreadablePage& operator=(const TextBeforeUnreadablePage&) = delete;

    const char* text() const {
        return text_;
    }

private:
    char* base_;
    std::size_t readable_, size_;
    char* text_;
};

// Decrypt reads nothing past a text's terminating zero, whatever length the
// text has around the places a piece can end.
TEST_P(KernelPath, LongTextsEndingBeforeAnUnreadablePage) {
    ASSERT_TRUE(UsePath(GetParam()));
    std::string text = CipherTextLike(rng, (52 << 10) + 8);
    for (char& c : text) c = c == '\0' ? '=' : c;
    const std::uint16_t key = RandomKey(rng);
    const std::string expected = DecryptWrittenOut(text, key);
    for (std::size_t end = 4096; end <= 52 << 10; end += 4096) {
        for (int offset : {-8, -4, 0, 4, 8}) {
            const std::string cipherText = text.substr(0, end + offset);
            const TextBeforeUnreadablePage placed(cipherText);
            const std::size_t size = DecodedLength(cipherText);
            ASSERT_EQ(std::string(DecryptText(placed.text(), key), size), expected.substr(0, size))
                << "length " << cipherText.size();
        }
    }
}

// The scalar kernels against the reference cipher and codec they stand for.
TEST(ScalarKernels, EncryptIsEncipherThenEncode) {
    std::mt19937 rng(3);
    for (std::size_t length = 0; length <= MaxLength; ++length) {
        const std::string plain = test::RandomBytes(rng, length);
        const std::uint16_t key = RandomKey(rng);
        std::vector<std::uint8_t> cipher(length);
        const auto bytes = test::AsBytes(plain);
        const std::uint16_t keyAfter = EncipherBytes(bytes, key, cipher);
        std::string expected(EncodedLength(length), '\0');
        EncodeBase64(cipher, expected);

        std::string actual(expected.size(), '\0');
        EXPECT_EQ(scalar::kernels.encrypt(bytes.data(), length, key, actual.data()), keyAfter);
        ASSERT_EQ(actual, expected) << "length " << length;
    }
}

TEST(ScalarKernels, DecryptIsDecodeThenDecipher) {
    std::mt19937 rng(4);
    for (std::size_t length = 0; length <= MaxLength; length += 4) {
        const std::string text = CipherTextLike(rng, length);
        const std::uint16_t key = RandomKey(rng);
        std::vector<std::uint8_t> expected(DecodedLength(text));
        DecodeBase64(text, expected);
        DecipherBytes(expected, key, expected);

        std::vector<std::uint8_t> actual(expected.size());
        scalar::kernels.decrypt(text.data(), length / 4, key, actual.data(), actual.size());
        ASSERT_EQ(actual, expected) << "text \"" << text << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, KernelPath, testing::ValuesIn(AllPaths),
                         [](const testing::TestParamInfo<Path>& info) {
                             return std::string(KernelsOf(info.param).name);
                         });

// Each path runs on exactly the processors that have every feature its
// kernels are compiled for, and the fastest of those is chosen.
TEST(PathChoice, FollowsTheFeaturesEachPathNeeds) {
    using namespace feature;
    constexpr CpuFeatures Avx512 = Avx512F | Avx512Bw | Avx512Vl | Avx512Vbmi;
    const struct {
        const char* processor;
        CpuFeatures features;
        Path fastest;
    } rows[] = {
        {"no vector features", 0, Path::Scalar},
        {"AVX2", Avx2, Path::Avx2},
        {"AVX2 and AVX-512 with VBMI", Avx2 | Avx512, Path::Avx512},
        {"every feature bit", ~CpuFeatures{0}, Path::Avx512},
        {"AVX-512 without VBMI", Avx2 | Avx512F | Avx512Bw | Avx512Vl, Path::Avx2},
        {"AVX-512 without BW", Avx2 | Avx512F | Avx512Vl | Avx512Vbmi, Path::Avx2},
        {"AVX-512 without VL", Avx2 | Avx512F | Avx512Bw | Avx512Vbmi, Path::Avx2},
        {"AVX-512 without F", Avx2 | Avx512Bw | Avx512Vl | Avx512Vbmi, Path::Avx2},
        {"AVX-512 without AVX2", Avx512, Path::Scalar},
        {"VBMI alone", Avx512Vbmi, Path::Scalar},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FastestPathFor(row.features), row.fastest) << row.processor;
        for (const Path path : AllPaths) {
            EXPECT_EQ(CanRun(path, row.features), path <= row.fastest)
                << row.processor << ", path " << KernelsOf(path).name;
        }
    }
}

// The features the processor reports, as Linux lists them in /proc/cpuinfo
// (it leaves out those whose registers it does not save).
CpuFeatures FeaturesListedByTheKernel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    std::istringstream flags(line.substr(line.find(':') + 1));
    const std::map<std::string, CpuFeatures> names = {
        {"avx2", feature::Avx2},         {"avx512f", feature::Avx512F},
        {"avx512bw", feature::Avx512Bw}, {"avx512vl", feature::Avx512Vl},
        {"avx512vbmi", feature::Avx512Vbmi},
    };
    CpuFeatures features = 0;
    for (std::string flag; flags >> flag;) {
        if (const auto known = names.find(flag); known != names.end()) features |= known->second;
    }
    return features;
}

// Run on its own (as ctest runs every test), this sees the kernels that the
// first call chose.
TEST(Dispatch, RunsThePathChosenForThisProcessorsFeatures) {
    ASSERT_TRUE(std::ifstream("/proc/cpuinfo")) << "no /proc/cpuinfo to compare with";
    EXPECT_EQ(ProcessorFeatures(), FeaturesListedByTheKernel());
    EXPECT_EQ(&ActiveKernels(), &KernelsOf(FastestPathFor(ProcessorFeatures())))
        << "running the " << ActiveKernels().name << " kernels";
}

}  // namespace
}  // namespace vantok
