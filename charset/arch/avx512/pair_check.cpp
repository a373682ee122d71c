// The check of a text in code page 949 or EUC-KR a block of 64 bytes at a
// time (kernels.hpp): ASCII blocks passed over at once, the pairs of the
// others found by vector and told valid at a glance by their rows
// (CodePage::PairRows), those of a row with gaps looked up 16 at a time.
#include "pair_vectors.hpp"
#include "passes.hpp"

namespace charset::avx512 {
namespace {

// A set's tables as the check reads them, loaded once a text.
struct PairTables {
    PairTables(const std::uint32_t* pairs, const std::uint8_t* rows)
        : utf8Pairs(pairs), rowsLow(_mm512_loadu_si512(rows)), rowsHigh(_mm512_loadu_si512(rows + 64)) {
        alignas(64) static constexpr std::array<unsigned char, 256> trailBits = [] {
            std::array<unsigned char, 256> bits{};
            for (unsigned b = 0; b < 256; ++b) bits[b] = PairTrailBit(b);
            return bits;
        }();
        for (int i = 0; i < 4; ++i) trails[i] = _mm512_load_si512(reinterpret_cast<const unsigned char*>(&trailBits) + 64 * i);
    }

    const std::uint32_t* utf8Pairs;
    __m512i rowsLow, rowsHigh;  // PairRows, by a lead's low 7 bits
    __m512i trails[4];          // PairTrailBit of each byte
};

// Whether the pairs a block's lead bytes start are all characters: most at
// a glance, the lead's row holding the trail's range whole; if not, each
// looked up, one lane a pair, at most 32 of them.
bool PairsValid(const PairTables& tables, const PairBlock& block) {
    alignas(64) static constexpr std::array<unsigned char, 64> next = Bytes64(1);
    const __m512i trails = _mm512_permutexvar_epi8(_mm512_load_si512(&next), block.bytes);
    const __m512i rows = _mm512_permutex2var_epi8(tables.rowsLow, block.bytes, tables.rowsHigh);
    const __m512i trailBits =
        _mm512_mask_blend_epi8(_mm512_movepi8_mask(trails), _mm512_permutex2var_epi8(tables.trails[0], trails, tables.trails[1]),
                               _mm512_permutex2var_epi8(tables.trails[2], trails, tables.trails[3]));
    if (_mm512_mask_test_epi8_mask(block.leads, rows, trailBits) == block.leads) return true;
    const Characters pairs(block, block.leads);
    for (int group = 0; group < pairs.count; group += 16) {
        const __mmask16 lanes = pairs.Lanes(group);
        const __m512i words =
            _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, pairs.Index(group), tables.utf8Pairs, 4);
        if (_mm512_mask_cmpeq_epi32_mask(lanes, words, _mm512_setzero_si512()) != 0) return false;
    }
    return true;
}

}  // namespace

std::size_t PairCheck(const std::uint32_t* utf8Pairs, const std::uint8_t* pairRows, const unsigned char* s,
                      std::size_t n) {
    const PairTables tables(utf8Pairs, pairRows);
    std::size_t i = 0;
    while (i < n) {
        PairBlock block(s + i, n - i);
        if (block.high == 0) {
            // A run of ASCII may go on for long.
            i += block.size;
            i += AsciiBlocks(s + i, n - i);
            continue;
        }
        if (!block.EndAtCharacter() || !PairsValid(tables, block)) break;
        i += block.size;
    }
    return i;
}

std::size_t PairTextsCheck(const std::uint32_t* utf8Pairs, const std::uint8_t* pairRows, const unsigned char* s,
                           const std::size_t* offsets, std::size_t count) {
    if (count == 0) return 0;
    const PairTables tables(utf8Pairs, pairRows);
    const std::size_t n = offsets[count];
    std::size_t p = offsets[0];
    std::size_t after = 1;  // the first text boundary past `p`
    while (p < n) {
        while (offsets[after] <= p) ++after;
        PairBlock block(s + p, n - p);
        if (block.high != 0) {
            if (!block.EndAtCharacter()) break;
            // A text whose last byte leads a pair is cut short (one that
            // ends where the block does, in the next block).
            std::uint64_t textStarts = 0;
            for (std::size_t k = after; k < count && offsets[k] < p + block.size; ++k) {
                textStarts |= 1ull << (offsets[k] - p);
            }
            if ((textStarts >> 1 & block.leads) != 0 || !PairsValid(tables, block)) break;
        }
        p += block.size;
    }
    // The texts that end before the block that stopped the pass.
    return p < n ? after - 1 : count;
}

}  // namespace charset::avx512
