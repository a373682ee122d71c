#include "pair_check.hpp"

#if defined(__x86_64__)
#include "pair_vectors.hpp"

namespace {

PAIR_VECTORS_TARGET std::size_t ValidPairsAvx512(const std::uint32_t* utf8Pairs, const unsigned char* s,
                                                 std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        PairBlock block(s + i, n - i);
        if (block.high != 0) {
            if (!block.EndAtCharacter()) break;
            // One lane a pair, at most 32 of them.
            const Characters pairs(block, block.leads);
            for (int group = 0; group < pairs.count; group += 16) {
                const __mmask16 lanes = pairs.Lanes(group);
                const __m512i words =
                    _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, pairs.Index(group), utf8Pairs, 4);
                if (_mm512_mask_cmpeq_epi32_mask(lanes, words, _mm512_setzero_si512()) != 0) return i;
            }
        }
        i += block.size;
    }
    return i;
}

}  // namespace

PairCheckPass ChoosePairCheck() {
    return HasPairVectors() ? ValidPairsAvx512 : nullptr;
}

#else

PairCheckPass ChoosePairCheck() {
    return nullptr;
}

#endif
