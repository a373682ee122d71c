// Where the pairs of a code page whose every byte from 0x80 up leads a pair
// (CodePage::HighBytesLead) start, in a block of up to 64 bytes that starts
// at a character's start: in a run of such bytes the first leads, the
// second trails it, the third leads again, and so on, whatever the bytes
// are; the byte after a run's last lead (ASCII then) trails it. Shared by
// the vector passes over such sets, with the ranges of trail bytes whose
// pairs their tables tell whole.
#ifndef CHARSET_PAIR_LEADS_HPP
#define CHARSET_PAIR_LEADS_HPP

#include <cstdint>

// In an unnamed namespace: each file that calls these has a copy of its own,
// built with its flags, which the linker never hands to another file (the
// vector passes of arch/ call them too).
namespace {

// The lead bytes of a block, given its bytes from 0x80 up as `high` (bit i
// for byte i): the bytes of each run of `high` at an even distance from the
// run's start. Adding a run's lowest bit to `high` clears the run with its
// carry, which tells the runs that start at an even place from those that
// start at an odd one.
inline std::uint64_t PairLeads(std::uint64_t high) {
    constexpr std::uint64_t Even = 0x5555555555555555;
    const std::uint64_t starts = high & ~(high << 1);
    const std::uint64_t evenRuns = high & ~(high + (starts & Even));
    return (evenRuns & Even) | (high & ~evenRuns & ~Even);
}

// The ranges of trail bytes that code page 949 and EUC-KR fill row by row,
// for CodePage::PairRows: a bit for each (0x41 to 0x5A, 0x61 to 0x7A, 0x81 to
// 0xA0, 0xA1 to 0xFE), 0 for a byte in none of them.
inline constexpr unsigned char PairTrailBit(unsigned byte) {
    return byte >= 0x41 && byte <= 0x5A   ? 1
           : byte >= 0x61 && byte <= 0x7A ? 2
           : byte >= 0x81 && byte <= 0xA0 ? 4
           : byte >= 0xA1 && byte <= 0xFE ? 8
                                          : 0;
}

}  // namespace

#endif  // CHARSET_PAIR_LEADS_HPP
