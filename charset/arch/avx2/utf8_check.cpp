// The UTF-8 check 16 bytes at a time, after the algorithm of Keiser and
// Lemire ("Validating UTF-8 in less than one instruction per byte", 2021):
// three table lookups on each byte's nibbles and the one before it flag
// every fault two bytes can show, and saturating subtractions the
// continuation bytes the third and fourth byte of a character need. SSSE3
// instructions, which every processor with AVX2 has; built with this
// folder's flags, the compiler gives them their VEX forms.
#include <immintrin.h>

#include <cstring>
#include <utility>

#include "kernels.hpp"
#include "utf8_fault_tables.hpp"

namespace charset::avx2 {
namespace {

// One of utf8_fault_tables.hpp's tables as __m128i.
template <std::size_t... I>
__m128i Bytes16(const utf8_faults::Nibbles& table, std::index_sequence<I...>) {
    return _mm_setr_epi8(static_cast<char>(table[I])...);
}
__m128i Bytes16(const utf8_faults::Nibbles& table) {
    return Bytes16(table, std::make_index_sequence<16>());
}

// Whether the 16 bytes of `input` are at fault, after `previous`, the block
// before them, and with `previousIncomplete` nonzero when that block ended
// inside a character; both are then made this block's.
bool BlockFault(__m128i input, __m128i& previous, __m128i& previousIncomplete) {
    // The most each of a block's last three bytes may be, lest a character
    // go on past the block.
    const __m128i lastMost = Bytes16({255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0xEF, 0xDF, 0xBF});
    __m128i error;
    if (_mm_movemask_epi8(input) == 0) {
        // ASCII: at fault only when the block before ends inside a character.
        error = previousIncomplete;
    } else {
        const __m128i firstHigh = Bytes16(utf8_faults::FirstHigh);
        const __m128i firstLow = Bytes16(utf8_faults::FirstLow);
        const __m128i secondHigh = Bytes16(utf8_faults::SecondHigh);
        const __m128i nibble = _mm_set1_epi8(0x0F);
        const __m128i previous1 = _mm_alignr_epi8(input, previous, 15);
        const __m128i special = _mm_and_si128(
            _mm_and_si128(_mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(previous1, 4), nibble)),
                          _mm_shuffle_epi8(firstLow, _mm_and_si128(previous1, nibble))),
            _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(input, 4), nibble)));
        // A byte two after a three- or four-byte lead, or three after a
        // four-byte one, must be a continuation byte.
        const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 14), _mm_set1_epi8(char(0xE0 - 0x80)));
        const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 13), _mm_set1_epi8(char(0xF0 - 0x80)));
        const __m128i mustContinue = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
        error = _mm_xor_si128(mustContinue, special);
    }
    previousIncomplete = _mm_subs_epu8(input, lastMost);
    previous = input;
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) != 0xFFFF;
}

}  // namespace

std::size_t Utf8Check(const unsigned char* s, std::size_t n) {
    __m128i previous = _mm_setzero_si128();
    __m128i previousIncomplete = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (BlockFault(input, previous, previousIncomplete)) return i;
    }
    // The last bytes, with zero bytes after them: a character they end
    // inside is cut short by the first zero byte.
    unsigned char last[16] = {};
    if (i < n) std::memcpy(last, s + i, n - i);
    const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
    if (BlockFault(input, previous, previousIncomplete)) return i;
    return NoFault;
}

// The 16-byte check; the other passes are AVX-512's alone.
const CharsetKernels kernels = {"avx2", Utf8Check, 16, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace charset::avx2
