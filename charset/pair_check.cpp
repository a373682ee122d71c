#include "pair_check.hpp"

#if defined(__x86_64__)
#include "pair_vectors.hpp"

namespace {

// Whether the pairs a block's lead bytes start are all characters: one lane
// a pair, at most 32 of them.
PAIR_VECTORS_TARGET bool PairsValid(const std::uint32_t* utf8Pairs, const PairBlock& block) {
    const Characters pairs(block, block.leads);
    for (int group = 0; group < pairs.count; group += 16) {
        const __mmask16 lanes = pairs.Lanes(group);
        const __m512i words = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, pairs.Index(group), utf8Pairs, 4);
        if (_mm512_mask_cmpeq_epi32_mask(lanes, words, _mm512_setzero_si512()) != 0) return false;
    }
    return true;
}

PAIR_VECTORS_TARGET std::size_t ValidPairsAvx512(const std::uint32_t* utf8Pairs, const unsigned char* s,
                                                 std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        PairBlock block(s + i, n - i);
        if (block.high != 0 && (!block.EndAtCharacter() || !PairsValid(utf8Pairs, block))) break;
        i += block.size;
    }
    return i;
}

PAIR_VECTORS_TARGET std::size_t ValidPairTextsAvx512(const std::uint32_t* utf8Pairs, const unsigned char* s,
                                                     std::span<const std::size_t> offsets) {
    if (offsets.size() < 2) return 0;
    const std::size_t count = offsets.size() - 1;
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
            if ((textStarts >> 1 & block.leads) != 0 || !PairsValid(utf8Pairs, block)) break;
        }
        p += block.size;
    }
    // The texts that end before the block that stopped the pass.
    return p < n ? after - 1 : count;
}

}  // namespace

PairCheckPass ChoosePairCheck() {
    return HasPairVectors() ? ValidPairsAvx512 : nullptr;
}

PairTextsCheckPass ChoosePairTextsCheck() {
    return HasPairVectors() ? ValidPairTextsAvx512 : nullptr;
}

#else

PairCheckPass ChoosePairCheck() {
    return nullptr;
}

PairTextsCheckPass ChoosePairTextsCheck() {
    return nullptr;
}

#endif
