// The leading groups of a zero-terminated cipher text, deciphered while its
// length is still being found, for the paths whose kernels do not look for
// the zero themselves: the zero is looked for a piece at a time, and the
// piece before is deciphered while both are still in the cache, so that the
// text comes from memory once rather than once for its length and again for
// its bytes.
#ifndef VANTOK_ARCH_DECRYPT_PIECES_HPP
#define VANTOK_ARCH_DECRYPT_PIECES_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantok {
namespace {  // see key_register.hpp on internal linkage

// 16 KiB of characters: small enough for the first-level cache.
constexpr std::size_t PieceGroups = 4096;

// Kernels::decryptLeading from a path's decrypt (Kernels::decrypt's
// signature), in pieces of PieceGroups groups.
template <auto Decrypt>
std::size_t DecryptLeadingPieces(const char* text, std::size_t groups, std::uint16_t* key,
                                 std::uint8_t* plain) {
    constexpr std::size_t PieceChars = 4 * PieceGroups;
    if (groups < PieceGroups || strnlen(text, PieceChars) < PieceChars) return 0;
    std::size_t done = 0;
    for (;;) {
        // A piece is deciphered only once the text is known to go on after
        // it: the text's last group may carry padding.
        const std::size_t more = strnlen(text + 4 * done + PieceChars, PieceChars);
        if (more == 0) break;
        *key = Decrypt(text + 4 * done, PieceGroups, *key, plain + 3 * done, 3 * PieceGroups);
        done += PieceGroups;
        if (more < PieceChars || groups - done < PieceGroups) break;
    }
    return done;
}

}  // namespace
}  // namespace vantok

#endif  // VANTOK_ARCH_DECRYPT_PIECES_HPP
