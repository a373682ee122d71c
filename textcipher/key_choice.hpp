// Which of several keys a cipher text was made under, when a file holds
// texts of several keys: the one whose plain bytes read as plausible text in
// the character set, by key finding's measure (PlausibleScoreOf), the best
// score winning. Never a guess: a text that no key reads, or that two read
// with the best score alike, is a failure. Shared by the tool's decrypt
// with several keys and the Python package's decrypt_under_keys.
#ifndef VANTOK_TEXT_KEY_CHOICE_HPP
#define VANTOK_TEXT_KEY_CHOICE_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include <vantok/core/find_keys.hpp>

#include "failure.hpp"

namespace vantok::text {

// `plains[k]` is the text's plain bytes under `keys[k]`; `charset` names the
// character set in messages ("CP949", "raw bytes"). The index of the key
// chosen, or why none is.
std::variant<std::size_t, Failure> ChooseKey(std::span<const std::string_view> plains,
                                             std::span<const std::int32_t> keys, TextModel model,
                                             std::string_view charset);

}  // namespace vantok::text

#endif  // VANTOK_TEXT_KEY_CHOICE_HPP
