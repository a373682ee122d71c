// The three nibble tables of the vector UTF-8 checks (arch/avx2/utf8_check.cpp's
// 16 bytes at a time, arch/avx512/utf8_check.cpp's 64), after the algorithm of
// Keiser and Lemire ("Validating UTF-8 in less than one instruction per
// byte", 2021): looked up by the high and low nibble of the first byte of a
// pair and the high nibble of the second, their bytes ANDed together flag
// every fault two bytes can show.
#ifndef CHARSET_UTF8_FAULT_TABLES_HPP
#define CHARSET_UTF8_FAULT_TABLES_HPP

#include <cstdint>

namespace utf8_faults {

// The faults two bytes can show.
enum : std::uint8_t { TooShort = 1 << 0, TooLong = 1 << 1, Overlong3 = 1 << 2, TooLarge = 1 << 3,
                      Surrogate = 1 << 4, Overlong2 = 1 << 5, TooLarge1000 = 1 << 6, Overlong4 = 1 << 6,
                      TwoContinuations = 1 << 7, Carry = TooShort | TooLong | TwoContinuations };

// Plain arrays, constexpr and so internal to each file: the vector checks
// are built for their own instruction sets, and share nothing, code or data,
// with other files.
using Nibbles = std::uint8_t[16];

// By the high nibble of the first byte of a pair.
constexpr Nibbles FirstHigh = {TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,
                                      TwoContinuations, TwoContinuations, TwoContinuations, TwoContinuations,
                                      TooShort | Overlong2, TooShort, TooShort | Overlong3 | Surrogate,
                                      TooShort | TooLarge | TooLarge1000 | Overlong4};

// By its low nibble.
inline constexpr std::uint8_t Large = Carry | TooLarge | TooLarge1000;
constexpr Nibbles FirstLow = {Carry | Overlong3 | Overlong2 | Overlong4, Carry | Overlong2, Carry, Carry,
                                     Carry | TooLarge, Large, Large, Large, Large, Large, Large, Large, Large,
                                     Large | Surrogate, Large, Large};

// By the high nibble of the second byte.
inline constexpr std::uint8_t C80 = TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge1000 | Overlong4;
inline constexpr std::uint8_t C90 = TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge;
inline constexpr std::uint8_t CA0 = TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge;
constexpr Nibbles SecondHigh = {TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,
                                       C80, C90, CA0, CA0, TooShort, TooShort, TooShort, TooShort};

}  // namespace utf8_faults

#endif  // CHARSET_UTF8_FAULT_TABLES_HPP
