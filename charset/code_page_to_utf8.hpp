// Code page 949 and EUC-KR to UTF-8 a block of 64 bytes at a time with
// AVX-512, for the conversion loop of table_conversion.cpp to start with:
// the pairs' words of CodePage::Words gathered 16 at a time and their bytes
// packed together, ASCII among them. A block with anything the tables do
// not map is left whole to the loop, which finds where and why it stops.
#ifndef CHARSET_CODE_PAGE_TO_UTF8_HPP
#define CHARSET_CODE_PAGE_TO_UTF8_HPP

#include <cstddef>
#include <cstdint>

#include "texts_pass.hpp"

// Converts the `n` bytes at `s`, in a set whose high bytes lead pairs
// (CodePage::HighBytesLead), whose pairs' words are `utf8Pairs`, to UTF-8
// at `d`, which has room for 3 bytes an input byte, up to the first block
// that holds a pair the table has no character for or that the text ends
// inside; gives how many bytes it converted, whole characters, and moves
// `d` past their UTF-8. Reads and writes nothing past either end.
using PairsToUtf8Pass = std::size_t (*)(const std::uint32_t* utf8Pairs, const unsigned char* s, std::size_t n,
                                        unsigned char*& d);

// The pass, where the processor has AVX-512 with VBMI2; else null.
PairsToUtf8Pass ChoosePairsToUtf8();

// The same for many texts, a TextsPass (texts_pass.hpp) whose `table` is
// `utf8Pairs` and whose `d` has room for 3 bytes an input byte: texts that
// lie one after another in memory, as the results of a batch do, from the
// first on, so that the blocks span texts too short to fill one. Each
// text's pairs are found from its start, and a text that ends inside a pair
// is cut short. Stops before a text that does not start where the one
// before ends, after at most 64 texts, and before the text of the first
// block with anything unusual. Where the processor has AVX-512 with VBMI2;
// else null.
TextsPass ChoosePairTextsToUtf8();

#endif  // CHARSET_CODE_PAGE_TO_UTF8_HPP
