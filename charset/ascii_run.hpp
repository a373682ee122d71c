// Runs of ASCII bytes, found 16 bytes at a time: most text in the sets the
// tables cover is ASCII, which every one of them keeps as its own bytes.
// Inline: a line of text may hold a run between any two other characters.
#ifndef CHARSET_ASCII_RUN_HPP
#define CHARSET_ASCII_RUN_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The length of the run of ASCII bytes at the start of the `n` bytes at `s`.
inline std::size_t AsciiRun(const unsigned char* s, std::size_t n) {
    std::size_t i = 0;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (const int high = _mm_movemask_epi8(block); high != 0) return i + static_cast<std::size_t>(__builtin_ctz(high));
    }
#endif
    while (i < n && s[i] < 0x80) ++i;
    return i;
}

// The same, with the run also copied to `out`, which has room for the `n`
// bytes.
inline std::size_t CopyAsciiRun(const unsigned char* s, std::size_t n, unsigned char* out) {
    std::size_t i = 0;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Stored whole: the bytes past the run are written over next.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
        if (const int high = _mm_movemask_epi8(block); high != 0) return i + static_cast<std::size_t>(__builtin_ctz(high));
    }
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Lines are short: 8 bytes at a time for what is left, the first
    // byte lowest.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        std::memcpy(out + i, &word, 8);
        if (const std::uint64_t high = word & 0x8080808080808080; high != 0) return i + static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
    }
#endif
    for (; i < n && s[i] < 0x80; ++i) out[i] = s[i];
    return i;
}

#endif  // CHARSET_ASCII_RUN_HPP
