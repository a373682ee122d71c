#include "key_choice.hpp"

#include <optional>

namespace vantok::text {

std::variant<std::size_t, Failure> ChooseKey(std::span<const std::string_view> plains,
                                             std::span<const std::int32_t> keys, TextModel model,
                                             std::string_view charset) {
    // The best score, the key that gives it, and another key that gives it
    // too (keys.size() for none).
    std::optional<double> best;
    std::size_t chosen = 0;
    std::size_t alike = keys.size();
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::optional<double> score = PlausibleScoreOf(plains[k], model);
        if (!score || (best && *score < *best)) continue;
        if (best && *score == *best) {
            if (alike == keys.size()) alike = k;
            continue;
        }
        best = score;
        chosen = k;
        alike = keys.size();
    }
    if (!best) return NoKeyReads(charset);
    if (alike < keys.size()) return KeysReadAlike(keys[chosen], keys[alike]);
    return chosen;
}

}  // namespace vantok::text
