#include "text_check.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

#include "charset_name.hpp"
#include "code_page.hpp"
#include "kernels.hpp"
#include "utf8.hpp"

namespace {

// Whether the 8 bytes at `p` are all ASCII.
bool AsciiWord(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

// The first sequence from `from`, a character's start, that is not
// well-formed, character by character after runs of ASCII 8 bytes at a
// time.
std::optional<std::size_t> FirstInvalidFrom(std::string_view text, std::size_t from) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    char32_t code;
    for (std::size_t i = from; i < text.size();) {
        if (i + 8 <= text.size() && AsciiWord(s + i)) {
            i += 8;
            continue;
        }
        const std::size_t length = Utf8Sequence(s + i, text.size() - i, code);
        if (length == 0) return i;
        i += length;
    }
    return std::nullopt;
}

// The first sequence that is not well-formed, where a block check found
// the block at `block` at fault: from a character's start before it, since
// the fault may lie in the last character of the block before.
std::optional<std::size_t> FirstInvalidAround(std::string_view text, std::size_t block) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t from = block >= 4 ? block - 4 : 0;
    while (from > 0 && (s[from] & 0xC0) == 0x80) --from;
    return FirstInvalidFrom(text, from);
}

std::optional<std::size_t> FirstInvalidUtf8(std::string_view text) {
    // A block at a time where the processor can, the block found at fault
    // then read again character by character from before it, for the exact
    // place.
    if (const Utf8BlockCheck check = ActiveCharsetKernels().utf8Check) {
        const std::size_t block = check(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        if (block == NoFault) return std::nullopt;
        return FirstInvalidAround(text, block);
    }
    return FirstInvalidFrom(text, 0);
}

}  // namespace

TextCheck::TextCheck(const std::string& encoding) : encoding_(encoding) {
    // UTF-8 as the code pages tell it (a name iconv knows as UTF-8), read
    // strictly here.
    if (const auto page = CodePage::Find(encoding); page && page->IsUtf8()) return;
    tables_ = SequenceCheck::For(encoding);
    if (!tables_) toUtf8_ = std::make_unique<CharsetConverter>("UTF-8", encoding);
}

std::optional<std::size_t> TextCheck::FirstInvalid(std::string_view text) {
    if (tables_) return tables_->FirstInvalid(text);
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

std::size_t TextCheck::ValidTexts(std::string_view bytes, std::span<const std::size_t> offsets) {
    if (tables_) return tables_->ValidTexts(bytes, offsets);
    const std::size_t count = offsets.empty() ? 0 : offsets.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (FirstInvalid(bytes.substr(offsets[i], offsets[i + 1] - offsets[i]))) return i;
    }
    return count;
}

bool SameCharset(const std::string& a, const std::string& b) {
    const auto keyA = CharsetKey(a);
    const auto keyB = CharsetKey(b);
    // A suffix makes the conversion iconv's own: the same name only.
    if (!keyA || !keyB) return a == b;
    return *keyA == *keyB;
}
