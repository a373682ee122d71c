// The conversion from UTF-8 into a code page 64 bytes at a time, for one
// text and for many (kernels.hpp).
#include "intrinsics.hpp"
#include "passes.hpp"

namespace charset::avx512 {
namespace {

// Which of the three bytes of each word of `words` a character has: all
// ones in the first `count` (its top byte), zeros in the others.
inline __m512i Kept(__m512i words) {
    const __m512i allOnes = _mm512_set1_epi32(-1);
    return _mm512_andnot_si512(_mm512_sllv_epi32(allOnes, _mm512_slli_epi32(_mm512_srli_epi32(words, 24), 3)), allOnes);
}

// The first `bits` bits (up to 64).
inline std::uint64_t Low(std::size_t bits) {
    return _bzhi_u64(~0ULL, static_cast<unsigned>(bits));
}

struct BlockDone {
    std::size_t taken;    // bytes of the block converted
    std::size_t written;  // bytes written for them
    std::uint64_t kept;   // which of the bytes taken were written, in place
    bool cut;             // stopped at a lead byte whose character runs past the block
};

// Converts the block `block`, its bytes `present` (zeros elsewhere), up to
// `length` bytes into `d`, in three steps. Each byte is told apart: ASCII,
// a continuation byte, a lead byte of a three-byte character, or else; the
// block is taken up to its first byte at fault (one of the others, a
// continuation byte no lead byte announces, a lead byte not followed by two
// of them within the block, E0 with an overlong form). The lead bytes' code
// points are decoded from the bytes at their positions and their table
// words gathered; a word of 0, a character the set lacks (surrogates among
// them), ends the block there. Then each character's three bytes are
// replaced in place by the word's up to three bytes, and only the ones the
// word counts are kept, with the ASCII bytes present, one compress putting
// them in a row. `d` has room for the bytes present before `length`.
inline BlockDone ConvertBlock(const std::uint32_t* encoder, __m512i block, std::uint64_t present,
                                                 std::size_t length, unsigned char* d) {
    const std::uint64_t high = _mm512_movepi8_mask(block);
    if (high == 0) {
        const std::uint64_t kept = present & Low(length);
        const std::size_t written = static_cast<std::size_t>(_mm_popcnt_u64(kept));
        _mm512_mask_storeu_epi8(d, Low(written), kept == Low(length) ? block : _mm512_maskz_compress_epi8(kept, block));
        return {length, written, kept, false};
    }
    // 80 to BF, below C0 as signed bytes.
    const std::uint64_t continuation = _mm512_cmplt_epi8_mask(block, _mm512_set1_epi8(static_cast<char>(0xC0)));
    // E0 to EF.
    const std::uint64_t lead = _mm512_cmpeq_epi8_mask(_mm512_and_si512(block, _mm512_set1_epi8(static_cast<char>(0xF0))),
                                                      _mm512_set1_epi8(static_cast<char>(0xE0)));
    // E0 needs a second byte from A0: below, an overlong form.
    const std::uint64_t overlong = _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(static_cast<char>(0xE0))) &
                                   ~(_mm512_cmpge_epu8_mask(block, _mm512_set1_epi8(static_cast<char>(0xA0))) >> 1);
    const std::uint64_t fault = (high & ~continuation & ~lead) | (continuation & ~(lead << 1 | lead << 2)) |
                                (lead & ~(continuation >> 1 & continuation >> 2)) | overlong;
    std::size_t taken = fault ? _tzcnt_u64(fault) : 64;
    if (taken > length) taken = length;
    const bool cut = taken >= 62 && taken < 64 && (lead >> taken & 1);
    std::uint64_t leads = lead & Low(taken);
    if (leads == 0) {
        const std::uint64_t kept = present & Low(taken);
        const std::size_t written = static_cast<std::size_t>(_mm_popcnt_u64(kept));
        _mm512_mask_storeu_epi8(d, Low(written), _mm512_maskz_compress_epi8(kept, block));
        return {taken, written, kept, cut};
    }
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
    // Each character's three bytes in a 32-bit lane, from its lead byte's
    // position: byte 4j + t of an index is that of character j (of the
    // first 16 or the next), plus t for its bytes (the fourth, read again,
    // is dropped).
    const __m512i firstSixteen = _mm512_set_epi8(15, 15, 15, 15, 14, 14, 14, 14, 13, 13, 13, 13, 12, 12, 12, 12, 11, 11, 11,
                                          11, 10, 10, 10, 10, 9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5,
                                          5, 4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
    const __m512i nextSixteen = _mm512_set_epi8(31, 31, 31, 31, 30, 30, 30, 30, 29, 29, 29, 29, 28, 28, 28, 28, 27, 27, 27,
                                          27, 26, 26, 26, 26, 25, 25, 25, 25, 24, 24, 24, 24, 23, 23, 23, 23, 22, 22,
                                          22, 22, 21, 21, 21, 21, 20, 20, 20, 20, 19, 19, 19, 19, 18, 18, 18, 18, 17,
                                          17, 17, 17, 16, 16, 16, 16);
    const __m512i bytesOfLane = _mm512_set1_epi32(0x02020100);
    // Each lead byte's position, in order.
    const __m512i at = _mm512_maskz_compress_epi8(leads, positions);
    // The code points of the characters `characterOfLane` names, one a
    // 32-bit lane: at most 21 characters in 64 bytes, two sets of lanes.
    const auto code = [&](__m512i characterOfLane) {
        const __m512i bytes =
            _mm512_permutexvar_epi8(_mm512_add_epi8(_mm512_permutexvar_epi8(characterOfLane, at), bytesOfLane), block);
        return _mm512_or_si512(
            _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(bytes, _mm512_set1_epi32(0x0F)), 12),
                            _mm512_srli_epi32(_mm512_and_si512(bytes, _mm512_set1_epi32(0x3F00)), 2)),
            _mm512_srli_epi32(_mm512_and_si512(bytes, _mm512_set1_epi32(0x3F0000)), 16));
    };
    const unsigned count = static_cast<unsigned>(_mm_popcnt_u64(leads));
    const __mmask16 low = static_cast<__mmask16>(_bzhi_u32(0xFFFF, count));
    const __mmask16 more = static_cast<__mmask16>(count > 16 ? _bzhi_u32(0xFFFF, count - 16) : 0);
    const __m512i words = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), low, code(firstSixteen), encoder, 4);
    __m512i moreWords = _mm512_setzero_si512();
    if (more) moreWords = _mm512_mask_i32gather_epi32(moreWords, more, code(nextSixteen), encoder, 4);
    const std::uint32_t lacking =
        static_cast<std::uint32_t>(_mm512_mask_cmpeq_epi32_mask(low, words, _mm512_setzero_si512())) |
        static_cast<std::uint32_t>(_mm512_mask_cmpeq_epi32_mask(more, moreWords, _mm512_setzero_si512())) << 16;
    bool lacks = false;
    if (lacking) {
        // The block ends before the first character the set lacks.
        taken = _tzcnt_u64(_pdep_u64(1ULL << _tzcnt_u32(lacking), leads));
        leads &= Low(taken);
        lacks = true;
    }
    const std::uint64_t characters = leads | leads << 1 | leads << 2;
    const __m512i replaced =
        _mm512_mask_expand_epi8(block, characters, _mm512_permutex2var_epi8(words, wordBytes, moreWords));
    const std::uint64_t keptBytes = _mm512_movepi8_mask(
        _mm512_maskz_expand_epi8(characters, _mm512_permutex2var_epi8(Kept(words), wordBytes, Kept(moreWords))));
    const std::uint64_t kept = (present & Low(taken) & ~characters) | keptBytes;
    const std::size_t written = static_cast<std::size_t>(_mm_popcnt_u64(kept));
    _mm512_mask_storeu_epi8(d, Low(written), _mm512_maskz_compress_epi8(kept, replaced));
    return {taken, written, kept, cut && !lacks};
}

}  // namespace

Utf8PassDone Utf8ToTable(const std::uint32_t* encoder, const unsigned char* s, std::size_t n, unsigned char* d) {
    std::size_t i = 0;
    std::size_t w = 0;
    while (i < n) {
        const std::size_t length = n - i < 64 ? n - i : 64;
        const std::uint64_t present = Low(length);
        // Masked: no byte past the text is read.
        const BlockDone done = ConvertBlock(encoder, _mm512_maskz_loadu_epi8(present, s + i), present, length, d + w);
        i += done.taken;
        w += done.written;
        // A lead byte in the last two places of a block may yet be a
        // character the pass takes, from the next block.
        if (done.taken < length && !done.cut) break;
    }
    return {i, w};
}

namespace {

std::uintptr_t Address(const char* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Whether `next` lies after `text` in memory, apart from it but not far:
// the bytes between, which are not read, take a block's place as zero
// bytes, ending a character cut short at the end of `text`.
bool Follows(const TextBytes& text, const TextBytes& next) {
    constexpr std::uintptr_t MostApart = 16;
    const std::uintptr_t end = Address(text.data) + text.size;
    const std::uintptr_t start = Address(next.data);
    return start > end && start - end <= MostApart;
}

}  // namespace

// The texts are taken one by one into the block, from the first; a text
// that reaches past the block has the block converted first, the texts
// that end in it recorded, and the next block starting where it stopped.
TextsDone Utf8ToTableEach(const std::uint32_t* encoder, const TextBytes* texts, std::size_t count,
                          unsigned char* d, std::size_t* ends, std::size_t base) {
    if (count == 0) return {0, 0};
    std::size_t w = 0;
    std::size_t whole = 0;  // the bytes written for the texts recorded
    std::size_t waiting = 0;  // the first text that ends in the block, not yet recorded
    std::uintptr_t b = Address(texts[0].data);
    std::uint64_t present = 0;
    // Converts the block up to `length` and records the texts from
    // `waiting` to `k`, which end in it; false when one of them holds a
    // fault, which ends the pass there.
    BlockDone done;
    const auto convert = [&](std::size_t length, std::size_t k) {
        // Masked: nothing past or between the texts is read.
        done = ConvertBlock(encoder, _mm512_maskz_loadu_epi8(present, reinterpret_cast<const unsigned char*>(b)),
                            present, length, d + w);
        for (; waiting < k; ++waiting) {
            const std::uintptr_t to = Address(texts[waiting].data) + texts[waiting].size - b;
            if (to > done.taken) return false;
            whole = w + static_cast<std::size_t>(_mm_popcnt_u64(done.kept & Low(to)));
            ends[waiting] = base + whole;
        }
        w += done.written;
        return true;
    };
    for (std::size_t k = 0;;) {
        const std::uintptr_t start = Address(texts[k].data);
        const std::uintptr_t end = start + texts[k].size;
        while (end - b > 64) {
            present |= ~Low(start > b ? start - b : 0);
            if (!convert(64, k)) return {waiting, whole};
            // Only a lead byte in the last two places may yet be a
            // character the pass takes, from the next block.
            if (done.taken < 64 && !done.cut) return {k, whole};
            b += done.taken;
            present = 0;
        }
        present |= Low(end - b) & ~Low(start > b ? start - b : 0);
        ++k;
        if (k == count || !Follows(texts[k - 1], texts[k])) {
            convert(end - b, k);
            return {waiting, whole};
        }
    }
}
}  // namespace charset::avx512
