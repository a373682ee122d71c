// find-key's previews in its JSON output. Unlike the terminal's escapes,
// they must hold only what a strict JSON parser takes, in valid UTF-8: the
// text as a JSON string, and the plain bytes it shows in hex beside it, so
// that a byte that is not text is still known exactly.
#ifndef VANTOK_CLI_JSON_PREVIEW_HPP
#define VANTOK_CLI_JSON_PREVIEW_HPP

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "charset_converter.hpp"

class JsonPreviewer {
public:
    // Plain bytes in `charset` (none: raw bytes, of which only ASCII is
    // text), cut after `characters` characters. Throws std::runtime_error
    // when iconv cannot convert from `charset` to UTF-8.
    JsonPreviewer(const std::optional<std::string>& charset, std::size_t characters);

    // The members "preview" and "preview_hex" of a JSON object: the first
    // characters of `plain` in UTF-8, each byte that is not text (does not
    // convert, or converts to no valid UTF-8) as U+FFFD and "…" after a cut,
    // control characters, quotes and backslashes escaped; and the plain
    // bytes those characters come from, as upper-case hex.
    std::string operator()(std::string_view plain) const;

private:
    // How many bytes at the start of `plain` make one character, with its
    // UTF-8 in `utf8`; 0 when its first byte is not text.
    std::size_t Character(std::string_view plain, std::string& utf8) const;

    std::unique_ptr<CharsetConverter> converter_;
    std::size_t characters_;
};

#endif  // VANTOK_CLI_JSON_PREVIEW_HPP
