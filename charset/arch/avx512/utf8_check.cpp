// The UTF-8 check 64 bytes at a time, with AVX-512 and VBMI: the three
// table lookups on each byte's nibbles and the one before it that the
// 16-byte check of arch/avx2/ makes, on four times as many bytes a step.
#include <cstdint>
#include <utility>

#include "intrinsics.hpp"
#include "passes.hpp"
#include "utf8_fault_tables.hpp"

namespace charset::avx512 {
namespace {

// One of utf8_fault_tables.hpp's tables, in each 128-bit lane, for the
// per-lane byte shuffle.
template <std::size_t... I>
inline __m512i Table(const utf8_faults::Nibbles& table, std::index_sequence<I...>) {
    return _mm512_broadcast_i32x4(_mm_setr_epi8(static_cast<char>(table[I])...));
}
inline __m512i Table(const utf8_faults::Nibbles& table) {
    return Table(table, std::make_index_sequence<16>());
}

// The indices that make byte j of a permute of `input` and then
// `previous` byte j - `back` of the 128 bytes `previous` then `input`.
__m512i Back(int back) {
    alignas(64) std::uint8_t index[64];
    for (int j = 0; j < 64; ++j) index[j] = static_cast<std::uint8_t>(j >= back ? j - back : 128 + j - back);
    return _mm512_load_si512(index);
}

// The most each byte of a block may be lest a character go on past the
// block: its last three bytes.
__m512i LastMost() {
    alignas(64) std::uint8_t most[64];
    for (int j = 0; j < 64; ++j) most[j] = 0xFF;
    most[61] = 0xEF;
    most[62] = 0xDF;
    most[63] = 0xBF;
    return _mm512_load_si512(most);
}

// Whether the 64 bytes of `input` are at fault, after `previous`, the block
// before them, and with `previousIncomplete` nonzero when that block ended
// inside a character; both are then made this block's. `lastMost` is
// LastMost(), `back1` to `back3` Back(1) to Back(3).
inline bool BlockFault(__m512i input, __m512i& previous, __m512i& previousIncomplete, __m512i lastMost,
                                    __m512i back1, __m512i back2, __m512i back3) {
    __m512i error;
    if (_mm512_movepi8_mask(input) == 0) {
        // ASCII: at fault only when the block before ends inside a character.
        error = previousIncomplete;
    } else {
        const __m512i firstHigh = Table(utf8_faults::FirstHigh);
        const __m512i firstLow = Table(utf8_faults::FirstLow);
        const __m512i secondHigh = Table(utf8_faults::SecondHigh);
        const __m512i nibble = _mm512_set1_epi8(0x0F);
        const __m512i previous1 = _mm512_permutex2var_epi8(input, back1, previous);
        const __m512i special = _mm512_and_si512(
            _mm512_and_si512(_mm512_shuffle_epi8(firstHigh, _mm512_and_si512(_mm512_srli_epi16(previous1, 4), nibble)),
                             _mm512_shuffle_epi8(firstLow, _mm512_and_si512(previous1, nibble))),
            _mm512_shuffle_epi8(secondHigh, _mm512_and_si512(_mm512_srli_epi16(input, 4), nibble)));
        // A byte two after a three- or four-byte lead, or three after a
        // four-byte one, must be a continuation byte.
        const __m512i third = _mm512_subs_epu8(_mm512_permutex2var_epi8(input, back2, previous),
                                               _mm512_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        const __m512i fourth = _mm512_subs_epu8(_mm512_permutex2var_epi8(input, back3, previous),
                                                _mm512_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        const __m512i mustContinue = _mm512_and_si512(_mm512_or_si512(third, fourth), _mm512_set1_epi8(static_cast<char>(0x80)));
        error = _mm512_xor_si512(mustContinue, special);
    }
    previousIncomplete = _mm512_subs_epu8(input, lastMost);
    previous = input;
    return _mm512_test_epi8_mask(error, error) != 0;
}

}  // namespace

std::size_t Utf8Check(const unsigned char* s, std::size_t n) {
    const __m512i lastMost = LastMost(), back1 = Back(1), back2 = Back(2), back3 = Back(3);
    __m512i previous = _mm512_setzero_si512();
    __m512i previousIncomplete = _mm512_setzero_si512();
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i input = _mm512_loadu_si512(s + i);
        if (BlockFault(input, previous, previousIncomplete, lastMost, back1, back2, back3)) return i;
    }
    // The last bytes, with zero bytes after them (masked: none read past
    // the text): a character they end inside is cut short by the first
    // zero byte.
    const __m512i input = _mm512_maskz_loadu_epi8(_bzhi_u64(~0ULL, static_cast<unsigned>(n - i)), s + i);
    if (BlockFault(input, previous, previousIncomplete, lastMost, back1, back2, back3)) return i;
    return NoFault;
}

}  // namespace charset::avx512
