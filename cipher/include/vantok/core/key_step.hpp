// The key register's step, k <- (k + c) * multiplier + increment (mod 2^16)
// with the cipher byte c: the constants the cipher runs on, and the other
// reading of them that key finding looks for.
#ifndef VANTOK_CORE_KEY_STEP_HPP
#define VANTOK_CORE_KEY_STEP_HPP

#include <cstdint>

namespace vantok {

struct KeyStep {
    std::uint16_t multiplier;
    std::uint16_t increment;
};

// The step the library uses. The multiplier, 1681, is congruent to 1 mod 4,
// so with the odd increment the step is a full-period map of the 65536
// register values.
inline constexpr KeyStep LibraryKeyStep{0x0691, 0x0813};

// The same two constants read as the decimal numbers 8566 and 12337. Old
// programs that took that reading made texts that no key of the library's
// step deciphers; key finding looks for them so as to say so.
inline constexpr KeyStep DecimalKeyStep{8566, 12337};

}  // namespace vantok

#endif  // VANTOK_CORE_KEY_STEP_HPP
