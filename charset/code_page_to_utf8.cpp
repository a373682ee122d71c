/*
 * Converts code page 949 and EUC-KR text to UTF-8 with AVX-512, one 64-byte block at a time. A
 * block whose high mask is zero is stored as it is. Other blocks are split into characters, which
 * gather their words from utf8Pairs 16 lanes at a time, and the bytes each word's count keeps are
 * packed together. A pair whose word is zero stops the pass before that block. ChoosePairsToUtf8
 * gives this pass only where HasPairVectors holds.
 */
#include "code_page_to_utf8.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include "pair_leads.hpp"
#include "pair_vectors.hpp"

namespace {

PAIR_VECTORS_TARGET std::size_t PairsToUtf8Avx512(const std::uint32_t* utf8Pairs, const unsigned char* s,
                                                  std::size_t n, unsigned char*& out) {
    // Byte k of each character's word, for the bytes its count keeps.
    const __m512i place = _mm512_set1_epi32(0x03020100);
    // Each word's count, its byte 3, into all four of its bytes.
    const __m512i countOfWord = _mm512_set4_epi32(0x0F0F0F0F, 0x0B0B0B0B, 0x07070707, 0x03030303);
    unsigned char* d = out;
    std::size_t i = 0;
    while (i < n) {
        PairBlock block(s + i, n - i);
        if (block.high == 0) {
            _mm512_mask_storeu_epi8(d, block.in, block.bytes);
            d += block.size;
            i += block.size;
            continue;
        }
        // Otherwise the pass stops before this block, leaving it to the loop.
        if (!block.EndAtCharacter()) break;
        // One lane a character, 16 characters at a time.
        const std::uint64_t starts = block.in & ~(block.leads << 1);
        const Characters characters(block, starts);
        unsigned char* e = d;
        for (int group = 0; group < characters.count; group += 16) {
            const __mmask16 lanes = characters.Lanes(group);
            const __m512i index = characters.Index(group);
            // A pair's lane has its lead, from 0x80 up, in byte 1.
            const __mmask16 pairs = _mm512_mask_cmpge_epu32_mask(lanes, index, _mm512_set1_epi32(0x8000));
            // A lane that is no pair takes index >> 8 as its one byte, with a count of 1.
            const __m512i ascii = _mm512_or_si512(_mm512_srli_epi32(index, 8), _mm512_set1_epi32(1 << 24));
            __m512i words = _mm512_mask_i32gather_epi32(ascii, pairs, index, utf8Pairs, 4);
            // Output at e is dropped: the pass reports only the blocks before this one.
            if (_mm512_mask_cmpeq_epi32_mask(pairs, words, _mm512_setzero_si512()) != 0) {
                out = d;
                return i;
            }
            // Lanes past the characters become zero, so their count keeps no byte.
            words = _mm512_maskz_mov_epi32(lanes, words);
            // Byte k is kept while k is below the count: a count of 2 keeps bytes 0 and 1.
            const __mmask64 keep = _mm512_cmplt_epu8_mask(place, _mm512_shuffle_epi8(words, countOfWord));
            const int written = static_cast<int>(_mm_popcnt_u64(keep));
            _mm512_mask_storeu_epi8(e, _bzhi_u64(~0ull, static_cast<unsigned>(written)),
                                    _mm512_maskz_compress_epi8(keep, words));
            e += written;
        }
        d = e;
        i += block.size;
    }
    out = d;
    return i;
}

}  // namespace

PairsToUtf8Pass ChoosePairsToUtf8() {
    return HasPairVectors() ? PairsToUtf8Avx512 : nullptr;
}

#else

PairsToUtf8Pass ChoosePairsToUtf8() {
    return nullptr;
}

#endif
