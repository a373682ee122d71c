// A vector pass for the conversion from UTF-8 into a set of code_page.hpp:
// 64 bytes at a time, the blocks made of ASCII and of well-formed
// three-byte characters (U+0800 to U+FFFF: Hangul and most other scripts
// people write). It stops before anything else (a two- or four-byte
// character, bytes that are not UTF-8, a character cut short, a character
// the set lacks), which the conversion loop then converts or stops at as
// before, so that results and stops stay the loop's.
#ifndef CHARSET_UTF8_TO_TABLE_VECTOR_HPP
#define CHARSET_UTF8_TO_TABLE_VECTOR_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "texts_pass.hpp"

// How far a pass got: the input bytes it converted, whole characters, and
// the bytes it wrote for them.
struct Utf8PassDone {
    std::size_t read;
    std::size_t written;
};

// Converts the `n` bytes at `s` by `encoder` (CodePage::Words::encoder) into
// `d`, which has room for `n` bytes, up to the first character the pass
// leaves to the loop. Reads no byte past the text and writes no byte past
// what it converted.
using Utf8ToTablePass = Utf8PassDone (*)(const std::uint32_t* encoder, const unsigned char* s, std::size_t n,
                                         unsigned char* d);

// The pass for this processor (AVX-512 with VBMI2), asked once; null when
// it has none.
Utf8ToTablePass Utf8ToTableVectorPass();

// The same for many texts, a TextsPass (texts_pass.hpp) whose `table` is
// the encoder and whose `d` has room for all the texts' bytes: it converts
// them as Utf8ToTablePass does. The texts that lie one after the other in
// memory, each a few bytes apart from the one before (lines of one
// buffer), are read as one, in whole blocks, without the bytes between. It
// stops after the text after which none follows so, or before the text
// holding a character it leaves to the loop. Reads no byte outside the
// texts.
TextsPass Utf8ToTableVectorEachPass();

#endif  // CHARSET_UTF8_TO_TABLE_VECTOR_HPP
