// Runs of ASCII bytes, found 16 bytes at a time: most text in the sets the
// tables cover is ASCII, which every one of them keeps as its own bytes.
#ifndef CHARSET_ASCII_RUN_HPP
#define CHARSET_ASCII_RUN_HPP

#include <cstddef>

// The length of the run of ASCII bytes at the start of the `n` bytes at `s`.
std::size_t AsciiRun(const unsigned char* s, std::size_t n);

// The same, with the run also copied to `out`, which has room for the `n`
// bytes.
std::size_t CopyAsciiRun(const unsigned char* s, std::size_t n, unsigned char* out);

#endif  // CHARSET_ASCII_RUN_HPP
