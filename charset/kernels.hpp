// The charset's vector passes, one table of them per instruction set: each
// a folder under arch/ (cmake/InstructionSets.cmake) with its sources, its
// compile_flags.txt and its table, on the cipher's list of instruction sets
// (VANTOK_INSTRUCTION_SETS, vantok/core/path_choice.hpp). The table in use
// is the one of the path the core runs (vantok/core/path_in_use.hpp), so
// that UsePath forces both. A pass a set lacks is null, and the loops of
// text_check.cpp, sequence_check.cpp and table_conversion.cpp then do the
// work alone; each pass gives what those loops give, and tests check every
// path against them. Pointers and counts only, so that files built for one
// instruction set never instantiate library code that another file could
// end up sharing.
#ifndef CHARSET_KERNELS_HPP
#define CHARSET_KERNELS_HPP

#include <cstddef>
#include <cstdint>

#include <vantok/core/path_choice.hpp>

// What a pass over many texts at once takes and gives (texts_pass.hpp).
#include "texts_pass.hpp"

// The offset of the first block of the `n` bytes at `s` found at fault (a
// fault there, or in the last character of the block before, which ends in
// it), or NoFault when they are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF, nothing cut short). Blocks are
// CharsetKernels::utf8Block bytes long. Reads no byte past the text.
using Utf8BlockCheck = std::size_t (*)(const unsigned char* s, std::size_t n);
inline constexpr std::size_t NoFault = SIZE_MAX;

// How far a pass from UTF-8 got: the input bytes it converted, whole
// characters, and the bytes it wrote for them.
struct Utf8PassDone {
    std::size_t read;
    std::size_t written;
};

// The conversion from UTF-8 into a set of code_page.hpp, 64 bytes at a
// time, over blocks of ASCII and well-formed three-byte characters (U+0800
// to U+FFFF: Hangul and most other scripts people write). Converts the `n`
// bytes at `s` by `encoder` (CodePage::Words::encoder) into `d`, which has
// room for `n` bytes, up to the first character it leaves to the loop (a
// two- or four-byte character, bytes that are not UTF-8, a character cut
// short, a character the set lacks), so that results and stops stay the
// loop's. Reads no byte past the text and writes no byte past what it
// converted.
using Utf8ToTablePass = Utf8PassDone (*)(const std::uint32_t* encoder, const unsigned char* s, std::size_t n,
                                         unsigned char* d);

// Code page 949 and EUC-KR to UTF-8 a block of 64 bytes at a time, for the
// conversion loop to start with: converts the `n` bytes at `s`, in a set
// whose high bytes lead pairs (CodePage::HighBytesLead), whose pairs' words
// are `utf8Pairs`, to UTF-8 at `d`, which has room for 3 bytes an input
// byte, up to the first block that holds a pair the table has no character
// for or that the text ends inside; gives how many bytes it converted,
// whole characters, and moves `d` past their UTF-8. Reads and writes
// nothing past either end.
using PairsToUtf8Pass = std::size_t (*)(const std::uint32_t* utf8Pairs, const unsigned char* s, std::size_t n,
                                        unsigned char*& d);

// The check of a text in code page 949 or EUC-KR (sequence_check.hpp) a
// block of 64 bytes at a time: how many bytes at the start of the `n` at
// `s` are whole valid characters of the set whose pairs' words are
// `utf8Pairs` and whose rows are `pairRows` (CodePage::PairRows), up to the
// first block that holds a pair that is none or that the text ends inside.
// The check's own loop goes on from there and finds where and why it
// stops. Reads nothing past the text's end.
using PairCheckPass = std::size_t (*)(const std::uint32_t* utf8Pairs, const std::uint8_t* pairRows,
                                      const unsigned char* s, std::size_t n);

// The same for the `count` texts one after another from `s`, text i from
// byte offsets[i] to offsets[i + 1], the blocks spanning texts too short to
// fill one: how many texts from the first are valid, up to the first block
// that holds anything unusual (a text that ends inside a pair among it).
using PairTextsCheckPass = std::size_t (*)(const std::uint32_t* utf8Pairs, const std::uint8_t* pairRows,
                                           const unsigned char* s, const std::size_t* offsets, std::size_t count);

struct CharsetKernels {
    const char* name;

    // The strict UTF-8 check, and the bytes of the blocks it names.
    Utf8BlockCheck utf8Check;
    std::size_t utf8Block;

    // From UTF-8 into a code page: one text, and many texts as a TextsPass
    // whose `table` is the encoder and whose `d` has room for all the
    // texts' bytes. The texts that lie one after the other in memory, each
    // a few bytes apart from the one before (lines of one buffer), are read
    // as one, in whole blocks, without the bytes between. It stops after
    // the text after which none follows so, or before the text holding a
    // character it leaves to the loop. Reads no byte outside the texts.
    Utf8ToTablePass utf8ToTable;
    TextsPass utf8ToTableEach;

    // From a code page of pairs into UTF-8: one text, and many texts as a
    // TextsPass whose `table` is `utf8Pairs` and whose `d` has room for 3
    // bytes an input byte: texts that lie one after another in memory, as
    // the results of a batch do, from the first on, so that the blocks span
    // texts too short to fill one. Each text's pairs are found from its
    // start, and a text that ends inside a pair is cut short. Stops before
    // a text that does not start where the one before ends, after at most
    // 64 texts, and before the text of the first block with anything
    // unusual.
    PairsToUtf8Pass pairsToUtf8;
    TextsPass pairTextsToUtf8;

    // The check of a code page of pairs, for one text and for many.
    PairCheckPass pairCheck;
    PairTextsCheckPass pairTextsCheck;
};

// Every instruction set's table.
namespace charset {
#define CHARSET_DECLARE_KERNELS(path, folder, features) \
    namespace folder {                                   \
    extern const CharsetKernels kernels;                 \
    }
VANTOK_INSTRUCTION_SETS(CHARSET_DECLARE_KERNELS)
#undef CHARSET_DECLARE_KERNELS
}  // namespace charset

// The table of `path`, whether or not the processor supports it.
const CharsetKernels& CharsetKernelsOf(vantok::Path path);

// The table of the path in use.
const CharsetKernels& ActiveCharsetKernels();

#endif  // CHARSET_KERNELS_HPP
