// The key register's step, k <- (k + c) * multiplier + increment (mod 2^16)
// with the cipher byte c: the constants the cipher runs on, and the other
// reading of them that key finding looks for.
#ifndef VANTOK_CORE_KEY_STEP_HPP
#define VANTOK_CORE_KEY_STEP_HPP

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantok {

struct KeyStep {
    std::uint16_t multiplier;
    std::uint16_t increment;

    friend constexpr bool operator==(const KeyStep&, const KeyStep&) = default;
};

// The step the library uses. The multiplier, 1681, is congruent to 1 mod 4,
// so with the odd increment the step is a full-period map of the 65536
// register values.
inline constexpr KeyStep LibraryKeyStep{0x0691, 0x0813};

// The same two constants read as the decimal numbers 8566 and 12337. Old
// programs that took that reading made texts that no key of the library's
// step deciphers; key finding looks for them so as to say so.
// The multiplier is even, so every step halves the register values a
// text can be in: after 16 bytes the register no longer depends on the key,
// and texts that start alike, under any two keys, go on alike from there.
inline constexpr KeyStep DecimalKeyStep{8566, 12337};

// How every front end names the two readings (the tool's --constants, the
// Python keyword and the SQL argument `constants`): "hex" for the
// library's, "decimal" for the other.
inline constexpr std::string_view HexStepName = "hex";
inline constexpr std::string_view DecimalStepName = "decimal";
inline constexpr std::string_view KeyStepNames = "'hex' or 'decimal'";

// The step a name stands for, or nothing for any other name.
constexpr std::optional<KeyStep> KeyStepNamed(std::string_view name) {
    if (name == HexStepName) return LibraryKeyStep;
    if (name == DecimalStepName) return DecimalKeyStep;
    return std::nullopt;
}

}  // namespace vantok

#endif  // VANTOK_CORE_KEY_STEP_HPP
