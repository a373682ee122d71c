// The AVX2 kernels: Base64 24 bytes (32 characters) at a time, deciphering
// 16 bytes at a time in 16-bit lanes. Ends shorter than a step go to the
// scalar kernels.
#include <immintrin.h>

#include <cstring>

#include "arch/decipher_scan.hpp"
#include "arch/decrypt_pieces.hpp"
#include "arch/encrypt_loop.hpp"
#include "kernels.hpp"

namespace vantok::avx2 {
namespace {

// Encoding. Each group of three bytes b0 b1 b2 is spread over a 32-bit lane
// as b1 b0 b2 b1, so that its 16-bit halves hold b0b1 and b1b2; one
// multiply-high and one multiply-low then move each six-bit index into a
// byte of its own. Reads 28 bytes.
__m256i SixBitIndices(const std::uint8_t* in) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
    const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    // clang-format off
    const __m256i groupOrder = _mm256_setr_epi8(
        1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,
        1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    // clang-format on
    const __m256i spread = _mm256_shuffle_epi8(bytes, groupOrder);
    const __m256i first = _mm256_mulhi_epu16(
        _mm256_and_si256(spread, _mm256_set1_epi32(0x0fc0fc00)), _mm256_set1_epi32(0x04000040));
    const __m256i second = _mm256_mullo_epi16(
        _mm256_and_si256(spread, _mm256_set1_epi32(0x003f03f0)), _mm256_set1_epi32(0x01000010));
    return _mm256_or_si256(first, second);
}

// Index to character: the alphabet is five runs (A-Z, a-z, 0-9, "+", "/"),
// each a constant offset from its indices. A saturating subtract and one
// compare pick the run, and a 16-entry lookup gives its offset.
__m256i AlphabetCharacters(__m256i indices) {
    __m256i run = _mm256_subs_epu8(indices, _mm256_set1_epi8(51));  // 0 below 52, then 1..12
    const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), indices);
    run = _mm256_or_si256(run, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
    // clang-format off
    const __m256i offsets = _mm256_setr_epi8(
        'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
        '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,
        'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
        '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    // clang-format on
    return _mm256_add_epi8(indices, _mm256_shuffle_epi8(offsets, run));
}

constexpr std::size_t EncodeStepBytes = 24;
constexpr std::size_t EncodeStepChars = 32;

void EncodeStep(const std::uint8_t* in, char* out) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), AlphabetCharacters(SixBitIndices(in)));
}

struct Codec {
    static void EncodeBlock(const std::uint8_t* cipher, char* text) {
        EncodeStep(cipher, text);
        EncodeStep(cipher + EncodeStepBytes, text + EncodeStepChars);
    }
};

std::uint16_t Encrypt(const std::uint8_t* plain, std::size_t n, std::uint16_t key, char* text) {
    return EncryptBlocks<Codec>(plain, n, key, text);
}

// Decoding. A character's class comes from two 16-entry lookups, one by its
// low and one by its high four bits, which share a bit only for characters
// of the alphabet; those get their value by adding an offset that depends on
// the high four bits, and everything else becomes 63. Bytes from 128 up look
// up 0 and are never in the alphabet.
__m256i SixBitValues(__m256i chars) {
    // Classes: 1 "+" (high 2), 2 digits (high 3), 4 letters after "@" and
    // "`" (high 4 and 6), 8 letters up to "Z" and "z" (high 5 and 7).
    // clang-format off
    const __m256i byLow = _mm256_setr_epi8(
        0xa, 0xe, 0xe, 0xe, 0xe, 0xe, 0xe, 0xe, 0xe, 0xe, 0xc, 0x5, 0x4, 0x4, 0x4, 0x4,
        0xa, 0xe, 0xe, 0xe, 0xe, 0xe, 0xe, 0xe, 0xe, 0xe, 0xc, 0x5, 0x4, 0x4, 0x4, 0x4);
    const __m256i byHigh = _mm256_setr_epi8(
        0, 0, 1, 2, 4, 8, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 1, 2, 4, 8, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i offsets = _mm256_setr_epi8(
        0, 0, 62 - '+', 52 - '0', -'A', -'A', 26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 62 - '+', 52 - '0', -'A', -'A', 26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0);
    // clang-format on
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(chars, 4), _mm256_set1_epi8(0x0f));
    const __m256i classes =
        _mm256_and_si256(_mm256_shuffle_epi8(byLow, chars), _mm256_shuffle_epi8(byHigh, high));
    const __m256i unknown = _mm256_cmpeq_epi8(classes, _mm256_setzero_si256());
    const __m256i values = _mm256_add_epi8(chars, _mm256_shuffle_epi8(offsets, high));
    return _mm256_blendv_epi8(values, _mm256_set1_epi8(63), unknown);
}

// 32 characters to 24 bytes, in the vector's low part.
__m256i DecodeVector(const char* in) {
    const __m256i values = SixBitValues(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
    // Merge pairs of six-bit values into 12 bits, then pairs of those into
    // the group's 24 bits, and gather the three bytes of each group.
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    // clang-format off
    const __m256i byteOrder = _mm256_setr_epi8(
        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    // clang-format on
    const __m256i laneBytes = _mm256_shuffle_epi8(groups, byteOrder);
    return _mm256_permutevar8x32_epi32(laneBytes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
}

// Deciphering, 16 bytes a step (see decipher_scan.hpp).
constexpr std::size_t Lanes = 16;
constexpr ScanConstants<Lanes> Scan = MakeScanConstants<Lanes>();

__m256i LoadLanes(const std::uint16_t* values) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
}

// Every 128-bit half filled with its own last 16-bit lane.
__m256i HalvesOfLastLane(__m256i x) {
    return _mm256_shuffle_epi8(x, _mm256_set1_epi16(0x0f0e));
}

__m256i PrefixSum(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_slli_si256(x, 2));
    x = _mm256_add_epi16(x, _mm256_slli_si256(x, 4));
    x = _mm256_add_epi16(x, _mm256_slli_si256(x, 8));
    const __m256i lowTotal = HalvesOfLastLane(x);
    return _mm256_add_epi16(x, _mm256_permute2x128_si256(lowTotal, lowTotal, 0x08));
}

// The sums shifted up one lane: the sum of the lanes before each one.
__m256i SumsBefore(__m256i sums) {
    return _mm256_alignr_epi8(sums, _mm256_permute2x128_si256(sums, sums, 0x08), 14);
}

__m256i Total(__m256i sums) {
    const __m256i last = HalvesOfLastLane(sums);
    return _mm256_permute2x128_si256(last, last, 0x11);
}

struct Decipherer {
    __m256i power = LoadLanes(Scan.power);
    __m256i inversePower = LoadLanes(Scan.inversePower);
    __m256i offset = LoadLanes(Scan.offset);
    __m256i blockPower = _mm256_set1_epi16(static_cast<short>(Scan.blockPower));
    __m256i k;  // the register, in every lane

    explicit Decipherer(std::uint16_t key) : k(_mm256_set1_epi16(static_cast<short>(key))) {}

    // Deciphers 16 bytes and stores them.
    void Step(__m128i cipher, std::uint8_t* plain) {
        const __m256i c = _mm256_cvtepu8_epi16(cipher);
        const __m256i sums =
            PrefixSum(_mm256_add_epi16(_mm256_mullo_epi16(c, inversePower), offset));
        const __m256i keys = _mm256_mullo_epi16(power, _mm256_add_epi16(k, SumsBefore(sums)));
        const __m256i p = _mm256_xor_si256(c, _mm256_srli_epi16(keys, 8));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(plain),
            _mm_packus_epi16(_mm256_castsi256_si128(p), _mm256_extracti128_si256(p, 1)));
        k = _mm256_mullo_epi16(blockPower, _mm256_add_epi16(k, Total(sums)));
    }

    std::uint16_t Key() const {
        return static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(k)));
    }
};

// 16 groups a step: two decoded vectors of 24 bytes, deciphered as three of
// 16. The step never takes the text's last group, so all 48 of its bytes
// are wanted.
constexpr std::size_t StepGroups = 16;

std::uint16_t Decrypt(const char* text, std::size_t groups, std::uint16_t key, std::uint8_t* plain,
                      std::size_t n) {
    Decipherer decipherer(key);
    for (; groups > StepGroups;
         groups -= StepGroups, text += 4 * StepGroups, plain += 3 * StepGroups) {
        const __m256i first = DecodeVector(text);
        const __m256i second = DecodeVector(text + 32);
        const __m128i secondLow = _mm256_castsi256_si128(second);
        decipherer.Step(_mm256_castsi256_si128(first), plain);
        decipherer.Step(_mm_unpacklo_epi64(_mm256_extracti128_si256(first, 1), secondLow),
                        plain + 16);
        decipherer.Step(_mm_alignr_epi8(_mm256_extracti128_si256(second, 1), secondLow, 8),
                        plain + 32);
        n -= 3 * StepGroups;
    }
    return scalar::Decrypt(text, groups, decipherer.Key(), plain, n);
}

// The 32 lanes' registers in two vectors of 16, one step a byte of every
// lane: the cipher byte is the plain byte XOR the register's high byte, and
// the register steps to k * M + I + c * M.
void EncipherLanes(const std::uint8_t* bytes, std::size_t steps, std::uint16_t* keys,
                   std::uint8_t* cipher) {
    static_assert(BatchLanes == 32);
    const __m256i m = _mm256_set1_epi16(static_cast<short>(KeyMultiplier));
    const __m256i increment = _mm256_set1_epi16(static_cast<short>(KeyIncrement));
    __m256i k[2] = {LoadLanes(keys), LoadLanes(keys + 16)};
    for (std::size_t j = 0; j < steps; ++j) {
        __m256i c[2];
        for (int half = 0; half < 2; ++half) {
            const __m256i p = _mm256_cvtepu8_epi16(_mm_loadu_si128(
                reinterpret_cast<const __m128i*>(bytes + j * BatchLanes + 16 * half)));
            c[half] = _mm256_xor_si256(p, _mm256_srli_epi16(k[half], 8));
            const __m256i stirred = _mm256_add_epi16(_mm256_mullo_epi16(k[half], m), increment);
            k[half] = _mm256_add_epi16(stirred, _mm256_mullo_epi16(c[half], m));
        }
        // packus interleaves the two vectors' 128-bit halves; the permute
        // puts the lanes back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(c[0], c[1]), 0xd8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cipher + j * BatchLanes), packed);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(keys), k[0]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(keys + 16), k[1]);
}


// Short texts side by side: their bytes are moved from text order to lane
// order and back eight by eight, by transposes of eight rows of eight bytes
// in SSE2 registers. rows[i] holds row i in its low eight bytes; the result
// holds column 2k in the low and column 2k + 1 in the high eight bytes of
// element k.
struct Columns {
    __m128i pairs[4];
};

Columns Transpose8x8(const __m128i rows[8]) {
    const __m128i a0 = _mm_unpacklo_epi8(rows[0], rows[1]);
    const __m128i a1 = _mm_unpacklo_epi8(rows[2], rows[3]);
    const __m128i a2 = _mm_unpacklo_epi8(rows[4], rows[5]);
    const __m128i a3 = _mm_unpacklo_epi8(rows[6], rows[7]);
    const __m128i b0 = _mm_unpacklo_epi16(a0, a1);
    const __m128i b1 = _mm_unpackhi_epi16(a0, a1);
    const __m128i b2 = _mm_unpacklo_epi16(a2, a3);
    const __m128i b3 = _mm_unpackhi_epi16(a2, a3);
    return {{_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2), _mm_unpacklo_epi32(b1, b3),
             _mm_unpackhi_epi32(b1, b3)}};
}

void StoreColumns(const Columns& columns, std::uint8_t* first, std::size_t stride) {
    for (std::size_t k = 0; k < 4; ++k) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(first + 2 * k * stride), columns.pairs[k]);
        _mm_storeh_pd(reinterpret_cast<double*>(first + (2 * k + 1) * stride),
                      _mm_castsi128_pd(columns.pairs[k]));
    }
}

// Eight bytes of a text of `size` bytes from `at`, zeros past its end.
__m128i LoadEight(const std::uint8_t* text, std::size_t size, std::size_t at) {
    if (at + 8 <= size) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + at));
    alignas(8) std::uint8_t bytes[8] = {};
    if (at < size) std::memcpy(bytes, text + at, size - at);
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
}

void EncryptLanes(const PlainLanes& lanes, std::size_t count) {
    static constexpr std::uint8_t none[1] = {};
    const std::uint8_t* plain[BatchLanes];
    std::size_t sizes[BatchLanes];
    alignas(32) std::uint16_t keys[BatchLanes] = {};
    std::size_t steps = 0;
    for (std::size_t lane = 0; lane < BatchLanes; ++lane) {
        const bool used = lane < count;  // unused lanes encipher zeros
        plain[lane] = used ? lanes.from[lane] : none;
        sizes[lane] = used ? lanes.sizes[lane] : 0;
        if (used) keys[lane] = lanes.keys[lane];
        if (sizes[lane] > steps) steps = sizes[lane];
    }
    // Text order to lane order, eight steps of eight lanes at a time; lanes
    // past their text's end encipher zeros, whose results nobody reads.
    alignas(32) std::uint8_t block[LaneTextLimit * BatchLanes];
    const std::size_t chunks = (steps + 7) / 8;
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        for (std::size_t first = 0; first < BatchLanes; first += 8) {
            __m128i rows[8];
            for (std::size_t i = 0; i < 8; ++i) {
                rows[i] = LoadEight(plain[first + i], sizes[first + i], 8 * chunk);
            }
            StoreColumns(Transpose8x8(rows), block + 8 * chunk * BatchLanes + first, BatchLanes);
        }
    }
    EncipherLanes(block, steps, keys, block);
    // And back, each lane's cipher bytes in a row of their own.
    alignas(32) std::uint8_t byLane[BatchLanes][LaneTextLimit];
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        for (std::size_t first = 0; first < BatchLanes; first += 8) {
            __m128i rows[8];
            for (std::size_t i = 0; i < 8; ++i) {
                rows[i] = _mm_loadl_epi64(
                    reinterpret_cast<const __m128i*>(block + (8 * chunk + i) * BatchLanes + first));
            }
            StoreColumns(Transpose8x8(rows), byLane[first] + 8 * chunk, LaneTextLimit);
        }
    }
    for (std::size_t lane = 0; lane < count; ++lane) {
        scalar::Encode(byLane[lane], sizes[lane], lanes.to[lane]);
    }
}

}  // namespace

const Kernels kernels{"avx2", Encrypt, Decrypt, DecryptLeadingPieces<Decrypt>, EncryptLanes, ScanKeys};

}  // namespace vantok::avx2
