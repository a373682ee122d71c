#include "ascii_run.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The high bits of the 16 bytes at `s`, one bit a byte.
#ifdef __SSE2__
inline int HighBits(const unsigned char* s, __m128i& block) {
    block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    return _mm_movemask_epi8(block);
}
#endif

}  // namespace

std::size_t AsciiRun(const unsigned char* s, std::size_t n) {
    std::size_t i = 0;
#ifdef __SSE2__
    __m128i block;
    for (; i + 16 <= n; i += 16) {
        if (const int high = HighBits(s + i, block); high != 0) return i + static_cast<std::size_t>(__builtin_ctz(high));
    }
#endif
    while (i < n && s[i] < 0x80) ++i;
    return i;
}

std::size_t CopyAsciiRun(const unsigned char* s, std::size_t n, unsigned char* out) {
    std::size_t i = 0;
#ifdef __SSE2__
    __m128i block;
    for (; i + 16 <= n; i += 16) {
        const int high = HighBits(s + i, block);
        // Stored whole: the bytes past the run are written over next.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
        if (high != 0) return i + static_cast<std::size_t>(__builtin_ctz(high));
    }
#endif
    for (; i < n && s[i] < 0x80; ++i) out[i] = s[i];
    return i;
}
