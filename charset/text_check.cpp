#include "text_check.hpp"

#include <cstdint>
#include <cstring>

#include "utf8.hpp"

namespace {

// The name with its letters in upper case and without '-' and '_', and
// glibc's other names of a set under the one used here.
std::string CharsetKey(const std::string& name) {
    std::string key;
    for (char c : name) {
        if (c == '-' || c == '_') continue;
        key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return key == "UHC" ? "CP949" : key;
}

bool IsUtf8Name(const std::string& name) {
    return CharsetKey(name) == "UTF8";
}

// Whether the 8 bytes at `p` are all ASCII.
bool AsciiWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

std::optional<std::size_t> FirstInvalidUtf8(std::string_view text) {
    const char* s = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    char32_t code;
    while (i < n) {
        // Runs of ASCII, 16 and then 8 bytes at a time.
        while (i + 16 <= n && AsciiWord(s + i) && AsciiWord(s + i + 8)) i += 16;
        if (i + 8 <= n && AsciiWord(s + i)) i += 8;
        if (i >= n) break;
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8Sequence(reinterpret_cast<const unsigned char*>(s + i), n - i, code);
        if (length == 0) return i;
        i += length;
    }
    return std::nullopt;
}

}  // namespace

TextCheck::TextCheck(const std::string& encoding) : encoding_(encoding) {
    if (!IsUtf8Name(encoding)) toUtf8_ = std::make_unique<CharsetConverter>("UTF-8", encoding);
}

std::optional<std::size_t> TextCheck::FirstInvalid(std::string_view text) {
    if (!toUtf8_) return FirstInvalidUtf8(text);
    // A piece at a time, so that the scratch space stays small however long
    // the text; a piece that ends inside a character leaves it to the next.
    constexpr std::size_t Piece = 64 * 1024;
    toUtf8_->Restart();
    std::size_t at = 0;
    for (;;) {
        const bool last = text.size() - at <= Piece;
        const std::string_view piece = text.substr(at, Piece);
        scratch_.clear();
        const auto stop = toUtf8_->ConvertPiece(piece, last, scratch_);
        if (last) {
            if (stop) return at + stop->offset;
            return std::nullopt;
        }
        if (!stop) {
            at += piece.size();
        } else if (stop->incomplete && stop->offset > 0) {
            at += stop->offset;
        } else {
            return at + stop->offset;
        }
    }
}

bool SameCharset(const std::string& a, const std::string& b) {
    return CharsetKey(a) == CharsetKey(b);
}
