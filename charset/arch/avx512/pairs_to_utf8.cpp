// Code page 949 and EUC-KR to UTF-8 a block of 64 bytes at a time, for one
// text and for many (kernels.hpp): the pairs' words of CodePage::Words
// gathered 16 at a time and their bytes packed together, ASCII among them.
#include "pair_vectors.hpp"
#include "passes.hpp"

namespace charset::avx512 {
namespace {

// The UTF-8 of a block's characters (Characters), to `d`, 16 characters at
// a time, each group's packed bytes in `keeps` (4 bits a character) and
// where its UTF-8 starts in `at`; false, with nothing settled, when a pair
// is no character the table has.
struct BlockUtf8 {
    std::uint64_t keeps[4];
    unsigned char* at[4];
    unsigned char* end;
};

bool ConvertCharacters(const std::uint32_t* utf8Pairs, const Characters& characters,
                                           unsigned char* d, BlockUtf8& utf8) {
    // Byte k of each character's word, for the bytes its count keeps.
    const __m512i place = _mm512_set1_epi32(0x03020100);
    // Each word's count, its byte 3, into all four of its bytes.
    const __m512i countOfWord = _mm512_set4_epi32(0x0F0F0F0F, 0x0B0B0B0B, 0x07070707, 0x03030303);
    for (int group = 0; group < characters.count; group += 16) {
        const __mmask16 lanes = characters.Lanes(group);
        const __m512i index = characters.Index(group);
        // A pair's lane has its lead, from 0x80 up, in byte 1; an ASCII
        // character's word is its byte and the count 1.
        const __mmask16 pairs = _mm512_mask_cmpge_epu32_mask(lanes, index, _mm512_set1_epi32(0x8000));
        const __m512i ascii = _mm512_or_si512(_mm512_srli_epi32(index, 8), _mm512_set1_epi32(1 << 24));
        __m512i words = _mm512_mask_i32gather_epi32(ascii, pairs, index, utf8Pairs, 4);
        if (_mm512_mask_cmpeq_epi32_mask(pairs, words, _mm512_setzero_si512()) != 0) return false;
        words = _mm512_maskz_mov_epi32(lanes, words);
        const __mmask64 keep = _mm512_cmplt_epu8_mask(place, _mm512_shuffle_epi8(words, countOfWord));
        const unsigned written = static_cast<unsigned>(_mm_popcnt_u64(keep));
        _mm512_mask_storeu_epi8(d, _bzhi_u64(~0ull, written), _mm512_maskz_compress_epi8(keep, words));
        utf8.keeps[group / 16] = keep;
        utf8.at[group / 16] = d;
        d += written;
    }
    utf8.end = d;
    return true;
}

}  // namespace

std::size_t PairsToUtf8(const std::uint32_t* utf8Pairs, const unsigned char* s, std::size_t n, unsigned char*& out) {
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
        if (!block.EndAtCharacter()) break;
        BlockUtf8 utf8;
        if (!ConvertCharacters(utf8Pairs, Characters(block, block.in & ~(block.leads << 1)), d, utf8)) break;
        d = utf8.end;
        i += block.size;
    }
    out = d;
    return i;
}

namespace {

// The most texts PairTextsToUtf8 takes at a time: it first finds how
// many follow each other, which a caller that meets a stop in every text
// would otherwise make it do over and over.
constexpr std::size_t MostTexts = 64;

}  // namespace

TextsDone PairTextsToUtf8(const std::uint32_t* utf8Pairs, const TextBytes* texts, std::size_t textCount,
                          unsigned char* out, std::size_t* ends, std::size_t base) {
    if (textCount == 0) return {0, 0};
    // The texts that follow each other from the first, and where each
    // starts from its start.
    const auto* bytes = reinterpret_cast<const unsigned char*>(texts[0].data);
    const auto startOf = [&](std::size_t k) {
        return static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(texts[k].data) - bytes);
    };
    std::size_t count = 1;
    while (count < textCount && count < MostTexts &&
           texts[count].data == texts[count - 1].data + texts[count - 1].size) {
        ++count;
    }
    const std::size_t n = startOf(count - 1) + texts[count - 1].size;
    // What ends[] holds for UTF-8 that ends at `at`.
    const auto endAt = [&](const unsigned char* at) { return base + static_cast<std::size_t>(at - out); };
    unsigned char* d = out;
    std::size_t p = 0;
    std::size_t next = 1;  // the first text that starts past the blocks so far
    while (p < n) {
        while (next < count && startOf(next) == p) ends[next++ - 1] = endAt(d);
        PairBlock block(bytes + p, n - p);
        if (block.high == 0) {
            _mm512_mask_storeu_epi8(d, block.in, block.bytes);
            for (; next < count && startOf(next) < p + block.size; ++next) {
                ends[next - 1] = endAt(d) + startOf(next) - p;
            }
            d += block.size;
            p += block.size;
            continue;
        }
        if (!block.EndAtCharacter()) break;
        // The texts that start inside the block.
        std::uint64_t textStarts = 0;
        for (std::size_t k = next; k < count && startOf(k) < p + block.size; ++k) textStarts |= 1ull << (startOf(k) - p);
        // Texts that end in whole characters leave the pairs of the next
        // one where they would be if it stood alone; a text whose last
        // byte leads a pair is cut short (one that ends where the block
        // does, in the next block).
        if ((textStarts >> 1 & block.leads) != 0) break;
        const std::uint64_t starts = block.in & ~(block.leads << 1);
        BlockUtf8 utf8;
        if (!ConvertCharacters(utf8Pairs, Characters(block, starts), d, utf8)) break;
        // Where the UTF-8 of each text that ends inside the block ends:
        // after the bytes of the characters before the next one's first.
        for (; next < count && startOf(next) < p + block.size; ++next) {
            const auto c = static_cast<std::size_t>(_mm_popcnt_u64(_bzhi_u64(starts, static_cast<unsigned>(startOf(next) - p))));
            const std::uint64_t before = _bzhi_u64(utf8.keeps[c / 16], static_cast<unsigned>(4 * (c % 16)));
            ends[next - 1] = endAt(utf8.at[c / 16]) + static_cast<std::size_t>(_mm_popcnt_u64(before));
        }
        d = utf8.end;
        p += block.size;
    }
    if (p < n) return {next - 1, next > 1 ? ends[next - 2] - base : 0};
    // The last text, and empty ones before it that start at its end.
    for (; next < count; ++next) ends[next - 1] = endAt(d);
    ends[count - 1] = endAt(d);
    return {count, static_cast<std::size_t>(d - out)};
}

}  // namespace charset::avx512
