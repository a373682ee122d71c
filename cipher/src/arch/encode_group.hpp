// Base64 encoding of one group of three bytes held in a register, for the
// kernels that encode as the chain produces the bytes, rather than loading
// them back from memory.
#ifndef VANTOK_ARCH_ENCODE_GROUP_HPP
#define VANTOK_ARCH_ENCODE_GROUP_HPP

#include <cstddef>
#include <cstring>


namespace vantok {

// The two characters of every 12-bit value, so that a group takes two
// lookups rather than four. Defined with the scalar kernels. Plain arrays:
// no library code gets instantiated in the files built for wider
// instruction sets.
struct CharacterPairTable {
    char pairs[4096][2];
};
extern const CharacterPairTable CharacterPairs;

namespace {  // see key_register.hpp on internal linkage

// The four characters of the 24 bits in `triple`.
inline void EncodeGroup(unsigned triple, char* out) {
    std::memcpy(out, CharacterPairs.pairs[triple >> 12], 2);
    std::memcpy(out + 2, CharacterPairs.pairs[triple & 0xfff], 2);
}

}  // namespace
}  // namespace vantok

#endif  // VANTOK_ARCH_ENCODE_GROUP_HPP
