// The check of a text in code page 949 or EUC-KR (sequence_check.hpp) a
// block of 64 bytes at a time with AVX-512: ASCII blocks passed over at
// once, the pairs of the others found by vector and told valid at a glance
// by their rows (CodePage::PairRows), those of a row with gaps looked up
// 16 at a time. It goes as far as the text is plainly valid; the check's own loop
// goes on from there and finds where and why it stops.
#ifndef CHARSET_PAIR_CHECK_HPP
#define CHARSET_PAIR_CHECK_HPP

#include <cstddef>
#include <cstdint>
#include <span>

class CodePage;

// How many bytes at the start of the `n` at `s`, in `page`, a set whose
// high bytes lead pairs (CodePage::HighBytesLead), are whole valid
// characters, up to the first block that holds a pair that is none or that
// the text ends inside. Reads nothing past the text's end.
using PairCheckPass = std::size_t (*)(const CodePage& page, const unsigned char* s, std::size_t n);

// The pass, where the processor has AVX-512 with VBMI2; else null.
PairCheckPass ChoosePairCheck();

// The same for texts one after another, text i from byte offsets[i] to
// offsets[i + 1] of `s`, the blocks spanning texts too short to fill one:
// how many texts from the first are valid, up to the first block that holds
// anything unusual (a text that ends inside a pair among it).
using PairTextsCheckPass = std::size_t (*)(const CodePage& page, const unsigned char* s,
                                           std::span<const std::size_t> offsets);

// That pass, where the processor has AVX-512 with VBMI2; else null.
PairTextsCheckPass ChoosePairTextsCheck();

#endif  // CHARSET_PAIR_CHECK_HPP
