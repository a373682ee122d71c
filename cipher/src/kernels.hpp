// The core's inner loops, one table of them per instruction set: the
// cipher's kernels and key finding's all-keys scan, chosen together by
// KernelsOf (dispatch.cpp). Each table does the same work byte for byte; the
// scalar one is the reference the others are tested against. An instruction
// set is a folder under arch/ with its sources, its compile_flags.txt, its
// table and the ScanKeys it names (declared below), and its line in
// VANTOK_INSTRUCTION_SETS (path_choice.hpp). Pointers and counts only, so that files built for one
// instruction set never instantiate library code that another file could
// end up sharing.
#ifndef VANTOK_KERNELS_HPP
#define VANTOK_KERNELS_HPP

#include <cstddef>
#include <cstdint>

#include <vantok/core/path_choice.hpp>

#include "key_scan.hpp"

namespace vantok {

// Lanes of encryptLanes: 32 16-bit registers fill one AVX-512 vector.
inline constexpr std::size_t BatchLanes = 32;

// The most bytes a lane takes. Longer texts are long enough to be
// encrypted one at a time at full speed (the Base64 encoding then runs
// beside the chain), and they would make every other lane wait.
inline constexpr std::size_t LaneTextLimit = 256;

// Up to BatchLanes short texts to encrypt side by side: lane i enciphers
// sizes[i] bytes (at most LaneTextLimit) of from[i] from register keys[i]
// and writes their Base64 text to to[i].
struct PlainLanes {
    const std::uint8_t* from[BatchLanes];
    char* to[BatchLanes];
    std::size_t sizes[BatchLanes];
    std::uint16_t keys[BatchLanes];
};

struct Kernels {
    const char* name;

    // Enciphers n bytes of `plain` starting from register `key` and writes
    // their padded Base64 text, EncodedLength(n) characters, to `text`.
    // Returns the register after the last byte.
    std::uint16_t (*encrypt)(const std::uint8_t* plain, std::size_t n, std::uint16_t key,
                             char* text);

    // Decodes `groups` groups of four characters, each into three bytes
    // (every character outside the alphabet, "=" included, reads as 63),
    // deciphers those bytes starting from register `key`, and writes the
    // first n of them to `plain`: 3 * groups - 2 <= n <= 3 * groups, the
    // count the last group's padding gives. The padding's own bytes are
    // never written. `plain` must not overlap `text`. Returns the register
    // after the n-th byte, from which a text's next groups go on.
    std::uint16_t (*decrypt)(const char* text, std::size_t groups, std::uint16_t key,
                             std::uint8_t* plain, std::size_t n);

    // Deciphers the leading groups of the zero-terminated cipher text
    // `text` while its length is not yet known: at most `groups` of them,
    // each into three bytes of `plain`, from register *key, which is left
    // as the register after them. Only groups the text goes on after are
    // taken, so none carries padding, and `plain` needs room for `groups`
    // groups only. Returns how many it deciphered, which may be none: a
    // path takes them in steps of its own, and the caller finds the rest of
    // the text's length from there. Nothing on a page past the zero's is
    // read.
    std::size_t (*decryptLeading)(const char* text, std::size_t groups, std::uint16_t* key,
                                  std::uint8_t* plain);

    // Encrypts up to BatchLanes short texts side by side, as `encrypt` would
    // one at a time: each lane i < count writes its text's padded Base64
    // text, and nothing else. Short texts' chains run
    // this way many at a time, since each one alone would leave the
    // processor waiting on its chain.
    void (*encryptLanes)(const PlainLanes& lanes, std::size_t count);

    // Key finding's all-keys scan (key_scan.hpp).
    KeyScanFunction* scanKeys;
};

namespace scalar {

// The scalar kernels' pieces, which the reference functions are built on.
// The other instruction sets use Encrypt and Decrypt for the ends of texts
// too short for their vectors.
std::uint16_t Encrypt(const std::uint8_t* plain, std::size_t n, std::uint16_t key, char* text);
std::uint16_t Decrypt(const char* text, std::size_t groups, std::uint16_t key, std::uint8_t* plain,
                      std::size_t n);
void Encode(const std::uint8_t* bytes, std::size_t n, char* text);
void DecodeGroups(const char* text, std::size_t groups, std::uint8_t* bytes);
std::uint16_t Decipher(const std::uint8_t* cipher, std::size_t n, std::uint16_t key,
                       std::uint8_t* plain);

}  // namespace scalar

// Every instruction set's table, and the all-keys scan it names.
#define VANTOK_DECLARE_KERNELS(path, folder, features) \
    namespace folder {                                 \
    extern const Kernels kernels;                      \
    KeyScanFunction ScanKeys;                          \
    }
VANTOK_INSTRUCTION_SETS(VANTOK_DECLARE_KERNELS)
#undef VANTOK_DECLARE_KERNELS

}  // namespace vantok

#endif  // VANTOK_KERNELS_HPP
