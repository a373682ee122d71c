// The parts the AVX-512 passes over sets whose high bytes lead pairs
// (pairs_to_utf8.cpp, pair_check.cpp) share: a block of up to 64
// bytes, where its pairs start, and each character's bytes a lane apiece.
#ifndef CHARSET_ARCH_AVX512_PAIR_VECTORS_HPP
#define CHARSET_ARCH_AVX512_PAIR_VECTORS_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "intrinsics.hpp"
#include "pair_leads.hpp"

// In an unnamed namespace, as pair_leads.hpp: nothing here is shared with
// another file.
namespace charset::avx512 {
namespace {

// The bytes at the start of the `n` at `s` in whole runs of 256 ASCII
// bytes: a long text's ASCII passed over four blocks a load.
inline std::size_t AsciiBlocks(const unsigned char* s, std::size_t n) {
    std::size_t i = 0;
    for (; i + 256 <= n; i += 256) {
        const __m512i any = _mm512_or_si512(
            _mm512_or_si512(_mm512_loadu_si512(s + i), _mm512_loadu_si512(s + i + 64)),
            _mm512_or_si512(_mm512_loadu_si512(s + i + 128), _mm512_loadu_si512(s + i + 192)));
        if (_mm512_movepi8_mask(any) != 0) break;
    }
    return i;
}

// Up to 64 bytes of a text from a character's start; none read past its
// end.
struct PairBlock {
    PairBlock(const unsigned char* s, std::size_t left)
        : size(left < 64 ? left : 64),
          in(_bzhi_u64(~0ull, static_cast<unsigned>(size))),
          bytes(_mm512_maskz_loadu_epi8(in, s)),
          high(_mm512_movepi8_mask(bytes)) {}

    // Finds the lead bytes and leaves out a last byte that leads a pair
    // the block ends inside (the next block starts with it); false when
    // that byte is all the block has.
    bool EndAtCharacter() {
        leads = PairLeads(high);
        if ((leads >> (size - 1) & 1) == 0) return true;
        if (size == 1) return false;
        --size;
        in >>= 1;
        high &= in;
        leads &= in;
        return true;
    }

    std::size_t size;
    std::uint64_t in;  // bit i for byte i of the block
    __m512i bytes;     // zero past the block
    std::uint64_t high;
    std::uint64_t leads = 0;
};

// Bytes 0 to 63, each as a table of indexes loads it.
inline constexpr std::array<unsigned char, 64> Bytes64(int add) {
    std::array<unsigned char, 64> bytes{};
    for (int i = 0; i < 64; ++i) bytes[i] = static_cast<unsigned char>((i + add) & 63);
    return bytes;
}

// The characters that start where `starts` has bits, in order: each one's
// first byte and the byte after it (its trail when it is a pair).
struct Characters {
    Characters(const PairBlock& block, std::uint64_t starts)
        : count(static_cast<int>(_mm_popcnt_u64(starts))) {
        alignas(64) static constexpr std::array<unsigned char, 64> next = Bytes64(1);
        const __m512i after = _mm512_permutexvar_epi8(_mm512_load_si512(&next), block.bytes);
        firsts = _mm512_maskz_compress_epi8(starts, block.bytes);
        seconds = _mm512_maskz_compress_epi8(starts, after);
    }

    // The lanes of the 16 characters from `group` on that there are.
    __mmask16 Lanes(int group) const {
        return count - group >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << (count - group)) - 1);
    }

    // Those characters, a 32-bit lane each: the first byte << 8 | the
    // byte after it, the index of a pair in the tables.
    __m512i Index(int group) const {
        // Lane j: byte 0 from `seconds` (bit 6 of an index), byte 1 from
        // `firsts`, both at group + j.
        const __m512i lanes = _mm512_setr_epi32(0x0040, 0x0141, 0x0242, 0x0343, 0x0444, 0x0545, 0x0646, 0x0747, 0x0848,
                                                0x0949, 0x0A4A, 0x0B4B, 0x0C4C, 0x0D4D, 0x0E4E, 0x0F4F);
        const __m512i index = _mm512_add_epi8(lanes, _mm512_set1_epi8(static_cast<char>(group)));
        return _mm512_maskz_permutex2var_epi8(0x3333333333333333, firsts, index, seconds);
    }

    int count;
    __m512i firsts;
    __m512i seconds;
};

}  // namespace
}  // namespace charset::avx512

#endif  // CHARSET_ARCH_AVX512_PAIR_VECTORS_HPP
