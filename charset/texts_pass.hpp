// What the vector passes over many texts at once (kernels.hpp) take and
// give, so that the conversion of a batch
// in table_conversion.cpp goes the same way in either direction.
#ifndef CHARSET_TEXTS_PASS_HPP
#define CHARSET_TEXTS_PASS_HPP

#include <cstddef>
#include <cstdint>

// A text as the passes read it: a string_view's two parts, so that the
// passes' files call no library code (kernels.hpp).
struct TextBytes {
    const char* data;
    std::size_t size;
};

// How far a pass over many texts got: the texts it converted whole, and
// the bytes it wrote for them.
struct TextsDone {
    std::size_t texts;
    std::size_t written;
};

// Converts the `count` texts at `texts` from the first on by `table` (the words of
// CodePage::Words the pass reads), one after the other into `d`; ends[i]
// is `base` plus where text i's conversion ends in `d`, for each text it
// converted. Each pass says how much room `d` needs and where it stops.
using TextsPass = TextsDone (*)(const std::uint32_t* table, const TextBytes* texts, std::size_t count,
                                unsigned char* d,
                                std::size_t* ends, std::size_t base);

#endif  // CHARSET_TEXTS_PASS_HPP
