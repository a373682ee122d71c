#include "utf8_to_table_vector.hpp"

#if defined(__x86_64__)
// GCC 12's AVX-512 headers make their "undefined" vectors by initialising
// a variable from itself, which its uninitialised-value warnings then
// report inside the headers (GCC bug 105593), as in the cipher's AVX-512
// files: silenced for the header alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace {

#if defined(__x86_64__)
#define VECTOR_PASS_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

// Which of the three bytes of each word of `words` a character has: all
// ones in the first `count` (its top byte), zeros in the others.
VECTOR_PASS_TARGET inline __m512i Kept(__m512i words) {
    const __m512i allOnes = _mm512_set1_epi32(-1);
    return _mm512_andnot_si512(_mm512_sllv_epi32(allOnes, _mm512_slli_epi32(_mm512_srli_epi32(words, 24), 3)), allOnes);
}

// A block of up to 64 bytes is taken in three steps. Each byte is told
// apart: ASCII, a continuation byte, a lead byte of the quick three-byte
// kind, or else; the block is taken up to its first byte at fault (one of
// the others, a continuation byte no such lead byte announces, a lead byte
// not followed by two of them, within the block). The lead bytes' code
// points are decoded from the bytes at their positions and their table
// words gathered; a word of 0, a character the set lacks, ends the block
// there. Then each character's three bytes are replaced in place by the
// word's up to three bytes, and only the ones the word counts are kept,
// with the ASCII bytes, one compress putting them in a row.
VECTOR_PASS_TARGET Utf8PassDone Utf8ToTableAvx512(const std::uint32_t* encoder, const unsigned char* s, std::size_t n,
                                                  unsigned char* d) {
    const __m512i positions = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45,
                                              44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26,
                                              25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                                              5, 4, 3, 2, 1, 0);
    // Byte t of the characters' bytes in a row, 3 a character, from the
    // words, 4 bytes a character: (t / 3) * 4 + t % 3.
    const __m512i wordBytes = _mm512_set_epi8(84, 82, 81, 80, 78, 77, 76, 74, 73, 72, 70, 69, 68, 66, 65, 64, 62, 61, 60,
                                              58, 57, 56, 54, 53, 52, 50, 49, 48, 46, 45, 44, 42, 41, 40, 38, 37, 36, 34,
                                              33, 32, 30, 29, 28, 26, 25, 24, 22, 21, 20, 18, 17, 16, 14, 13, 12, 10, 9,
                                              8, 6, 5, 4, 2, 1, 0);
    const __m512i one = _mm512_set1_epi8(1);
    std::size_t i = 0;
    std::size_t w = 0;
    while (i < n) {
        const std::size_t left = n - i;
        const std::size_t length = left < 64 ? left : 64;
        const __mmask64 present = _bzhi_u64(~0ULL, static_cast<unsigned>(length));
        // Masked: no byte past the text is read.
        const __m512i block = _mm512_maskz_loadu_epi8(present, s + i);
        const __mmask64 high = _mm512_movepi8_mask(block);
        if (high == 0) {
            _mm512_mask_storeu_epi8(d + w, present, block);
            i += length;
            w += length;
            continue;
        }
        // 80 to BF, below C0 as signed bytes.
        const __mmask64 continuation = _mm512_cmplt_epi8_mask(block, _mm512_set1_epi8(static_cast<char>(0xC0)));
        // E0 to EF.
        const __mmask64 lead = _mm512_cmpeq_epi8_mask(_mm512_and_si512(block, _mm512_set1_epi8(static_cast<char>(0xF0))),
                                                      _mm512_set1_epi8(static_cast<char>(0xE0)));
        // E0 needs a second byte from A0: below, an overlong form. (ED
        // from A0, a surrogate, has no table entry.)
        const __mmask64 overlong = _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(static_cast<char>(0xE0))) &
                                   ~(_mm512_cmpge_epu8_mask(block, _mm512_set1_epi8(static_cast<char>(0xA0))) >> 1);
        const __mmask64 announced = lead << 1 | lead << 2;
        const __mmask64 fault = (high & ~continuation & ~lead) | (continuation & ~announced) |
                                (lead & ~(continuation >> 1 & continuation >> 2)) | overlong;
        std::size_t taken = fault ? _tzcnt_u64(fault) : length;
        __mmask64 leads = lead & _bzhi_u64(~0ULL, static_cast<unsigned>(taken));
        if (leads) {
            // Each lead byte's position, then its three bytes, in order.
            const __m512i at = _mm512_maskz_compress_epi8(leads, positions);
            const __m512i first = _mm512_permutexvar_epi8(at, block);
            const __m512i second = _mm512_permutexvar_epi8(_mm512_add_epi8(at, one), block);
            const __m512i third = _mm512_permutexvar_epi8(_mm512_add_epi8(_mm512_add_epi8(at, one), one), block);
            // At most 21 characters in 64 bytes: 16-bit code points of
            // the first 32 are enough.
            const __m512i code = _mm512_or_si512(
                _mm512_or_si512(
                    _mm512_slli_epi16(_mm512_and_si512(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(first)),
                                                       _mm512_set1_epi16(0x0F)),
                                      12),
                    _mm512_slli_epi16(_mm512_and_si512(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(second)),
                                                       _mm512_set1_epi16(0x3F)),
                                      6)),
                _mm512_and_si512(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(third)), _mm512_set1_epi16(0x3F)));
            const unsigned count = static_cast<unsigned>(_mm_popcnt_u64(leads));
            const __mmask16 low = static_cast<__mmask16>(_bzhi_u32(0xFFFF, count));
            const __mmask16 more = static_cast<__mmask16>(count > 16 ? _bzhi_u32(0xFFFF, count - 16) : 0);
            const __m512i words = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), low,
                                                              _mm512_cvtepu16_epi32(_mm512_castsi512_si256(code)),
                                                              encoder, 4);
            __m512i moreWords = _mm512_setzero_si512();
            if (more) {
                moreWords = _mm512_mask_i32gather_epi32(moreWords, more,
                                                        _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(code, 1)),
                                                        encoder, 4);
            }
            const std::uint32_t lacking =
                static_cast<std::uint32_t>(_mm512_mask_cmpeq_epi32_mask(low, words, _mm512_setzero_si512())) |
                static_cast<std::uint32_t>(_mm512_mask_cmpeq_epi32_mask(more, moreWords, _mm512_setzero_si512())) << 16;
            if (lacking) {
                // The block ends before the first character the set lacks.
                taken = _tzcnt_u64(_pdep_u64(1ULL << _tzcnt_u32(lacking), leads));
                leads &= _bzhi_u64(~0ULL, static_cast<unsigned>(taken));
            }
            const __mmask64 characters = leads | leads << 1 | leads << 2;
            const __m512i replaced =
                _mm512_mask_expand_epi8(block, characters, _mm512_permutex2var_epi8(words, wordBytes, moreWords));
            const __mmask64 keptBytes = _mm512_movepi8_mask(
                _mm512_maskz_expand_epi8(characters, _mm512_permutex2var_epi8(Kept(words), wordBytes, Kept(moreWords))));
            const __mmask64 keep = (_bzhi_u64(~0ULL, static_cast<unsigned>(taken)) & ~characters) | keptBytes;
            const unsigned written = static_cast<unsigned>(_mm_popcnt_u64(keep));
            _mm512_mask_storeu_epi8(d + w, _bzhi_u64(~0ULL, written), _mm512_maskz_compress_epi8(keep, replaced));
            w += written;
        } else {
            _mm512_mask_storeu_epi8(d + w, _bzhi_u64(~0ULL, static_cast<unsigned>(taken)), block);
            w += taken;
        }
        i += taken;
        // Only a lead byte in the last two places of a full block, with
        // more text after it, may yet be a character the pass takes.
        if (taken < length && !(left > 64 && taken >= 62 && (lead >> taken & 1))) break;
    }
    return {i, w};
}
#undef VECTOR_PASS_TARGET
#endif

}  // namespace

Utf8ToTablePass Utf8ToTableVectorPass() {
#if defined(__x86_64__)
    static const Utf8ToTablePass pass =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt")
            ? &Utf8ToTableAvx512
            : nullptr;
    return pass;
#else
    return nullptr;
#endif
}
