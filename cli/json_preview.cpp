#include "json_preview.hpp"

#include <algorithm>
#include <cstdio>

#include "utf8.hpp"

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t LongestCharacter = 4;                // bytes, in every set find-key reads

void AppendUnicodeEscape(std::string& out, unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", code);
    out += escape;
}

// `text`, valid UTF-8, as a JSON string: quotes and backslashes escaped,
// and control characters (C0, DEL, C1) as \u00XX.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool c1 = b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b < 0x20 || b == 0x7F) {
            AppendUnicodeEscape(out, b);
        } else if (c1) {
            AppendUnicodeEscape(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(b);
        }
    }
    return out + '"';
}

std::string Hex(std::string_view bytes) {
    std::string hex;
    for (unsigned char b : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    return hex;
}

}  // namespace

JsonPreviewer::JsonPreviewer(const std::optional<std::string>& charset, std::size_t characters)
    : characters_(characters) {
    if (charset) converter_ = std::make_unique<CharsetConverter>("UTF-8", *charset);
}

std::size_t JsonPreviewer::Character(std::string_view plain, std::string& utf8) const {
    if (!converter_) {
        utf8.assign(1, plain.front());
        return static_cast<unsigned char>(plain.front()) < 0x80 ? 1 : 0;
    }
    // The shortest start of `plain` that converts whole is one character;
    // a sequence that cannot be one stops the conversion at its first byte.
    for (std::size_t length = 1; length <= std::min(LongestCharacter, plain.size()); ++length) {
        utf8.clear();
        const auto stop = converter_->Convert(plain.substr(0, length), utf8);
        if (!stop) return !utf8.empty() && IsUtf8(utf8) ? length : 0;
        if (!stop->incomplete) return 0;
    }
    return 0;
}

std::string JsonPreviewer::operator()(std::string_view plain) const {
    std::string text;
    std::size_t shown = 0;  // plain bytes shown
    std::string utf8;
    for (std::size_t count = 0; count < characters_ && shown < plain.size(); ++count) {
        const std::size_t length = Character(plain.substr(shown), utf8);
        if (length == 0) {
            text += Replacement;
            ++shown;
        } else {
            text += utf8;
            shown += length;
        }
    }
    if (shown < plain.size()) text += "…";
    return "\"preview\":" + JsonString(text) + ",\"preview_hex\":\"" + Hex(plain.substr(0, shown)) + '"';
}
