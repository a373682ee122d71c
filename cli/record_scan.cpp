#include "record_scan.hpp"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// For the 64 bytes at `block`, byte i as bit i: which are `end`, and which
// are at most 13, among them every zero byte, LF and CR.
struct BlockMasks {
    std::uint64_t ends;
    std::uint64_t low;
};

BlockMasks MasksOf(const char* block, char end) {
    BlockMasks masks{0, 0};
#ifdef __SSE2__
    const __m128i ends = _mm_set1_epi8(end);
    const __m128i thirteen = _mm_set1_epi8(13);
    const __m128i zero = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const auto isEnd = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ends)));
        // Unsigned bytes that 13 takes down to zero.
        const auto isLow =
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(bytes, thirteen), zero)));
        masks.ends |= std::uint64_t{isEnd} << (16 * part);
        masks.low |= std::uint64_t{isLow} << (16 * part);
    }
#else
    for (int i = 0; i < 64; ++i) {
        masks.ends |= std::uint64_t{block[i] == end} << i;
        masks.low |= std::uint64_t{static_cast<unsigned char>(block[i]) <= 13} << i;
    }
#endif
    return masks;
}

}  // namespace

std::size_t ScanRecords(std::string_view bytes, char end, std::uint32_t* ends, std::vector<std::uint32_t>& suspects) {
    const std::size_t size = bytes.size();
    std::uint32_t* out = ends;
    for (std::size_t at = 0; at < size; at += 64) {
        BlockMasks masks;
        if (at + 64 <= size) {
            masks = MasksOf(bytes.data() + at, end);
        } else {
            // The last bytes, in a block of their own; the bits past them
            // cleared.
            char last[64] = {};
            std::memcpy(last, bytes.data() + at, size - at);
            masks = MasksOf(last, end);
            const std::uint64_t within = (std::uint64_t{1} << (size - at)) - 1;
            masks.ends &= within;
            masks.low &= within;
        }
        for (std::uint64_t found = masks.ends; found != 0; found &= found - 1) {
            *out++ = static_cast<std::uint32_t>(at + static_cast<std::size_t>(__builtin_ctzll(found)));
        }
        // Bytes at most 13 are rare in text (a tab, now and then): each is
        // looked at on its own.
        for (std::uint64_t low = masks.low & ~masks.ends; low != 0; low &= low - 1) {
            const std::size_t i = at + static_cast<std::size_t>(__builtin_ctzll(low));
            const char c = bytes[i];
            const bool crLf = c == '\r' && i + 1 < size && bytes[i + 1] == '\n';
            if ((c == '\0' || c == '\n' || c == '\r') && !crLf) suspects.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return static_cast<std::size_t>(out - ends);
}
