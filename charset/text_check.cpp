#include "text_check.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "charset_name.hpp"
#include "code_page.hpp"
#include "utf8.hpp"
#include "utf8_check_vector.hpp"

#if defined(__x86_64__)
#include "utf8_fault_tables.hpp"
#endif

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

#if defined(__x86_64__)
// The same check 16 bytes at a time with SSSE3, after the algorithm of
// Keiser and Lemire ("Validating UTF-8 in less than one instruction per
// byte", 2021): three table lookups on each byte's nibbles and the one
// before it flag every fault two bytes can show, and saturating
// subtractions the continuation bytes the third and fourth byte of a
// character need. A block found at fault is read again character by
// character from before it, for the exact place.

// One of utf8_fault_tables.hpp's tables as __m128i.
template <std::size_t... I>
__m128i Bytes16(const utf8_faults::Nibbles& table, std::index_sequence<I...>) {
    return _mm_setr_epi8(static_cast<char>(table[I])...);
}
__m128i Bytes16(const utf8_faults::Nibbles& table) {
    return Bytes16(table, std::make_index_sequence<16>());
}

// Whether the 16 bytes of `input` are at fault, after `previous`, the block
// before them, and with `previousIncomplete` nonzero when that block ended
// inside a character; both are then made this block's.
__attribute__((target("ssse3"))) bool BlockFault(__m128i input, __m128i& previous, __m128i& previousIncomplete) {
    // The most each of a block's last three bytes may be, lest a character
    // go on past the block.
    const __m128i lastMost = Bytes16({255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0xEF, 0xDF, 0xBF});
    __m128i error;
    if (_mm_movemask_epi8(input) == 0) {
        // ASCII: at fault only when the block before ends inside a character.
        error = previousIncomplete;
    } else {
        const __m128i firstHigh = Bytes16(utf8_faults::FirstHigh);
        const __m128i firstLow = Bytes16(utf8_faults::FirstLow);
        const __m128i secondHigh = Bytes16(utf8_faults::SecondHigh);
        const __m128i nibble = _mm_set1_epi8(0x0F);
        const __m128i previous1 = _mm_alignr_epi8(input, previous, 15);
        const __m128i special = _mm_and_si128(
            _mm_and_si128(_mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(previous1, 4), nibble)),
                          _mm_shuffle_epi8(firstLow, _mm_and_si128(previous1, nibble))),
            _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(input, 4), nibble)));
        // A byte two after a three- or four-byte lead, or three after a
        // four-byte one, must be a continuation byte.
        const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 14), _mm_set1_epi8(char(0xE0 - 0x80)));
        const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 13), _mm_set1_epi8(char(0xF0 - 0x80)));
        const __m128i mustContinue = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
        error = _mm_xor_si128(mustContinue, special);
    }
    previousIncomplete = _mm_subs_epu8(input, lastMost);
    previous = input;
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) != 0xFFFF;
}

__attribute__((target("ssse3"))) std::optional<std::size_t> FirstInvalidUtf8Ssse3(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    __m128i previous = _mm_setzero_si128();
    __m128i previousIncomplete = _mm_setzero_si128();
    const auto exactly = [&](std::size_t block) { return FirstInvalidAround(text, block); };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (BlockFault(input, previous, previousIncomplete)) return exactly(i);
    }
    // The last bytes, with zero bytes after them: a character they end
    // inside is cut short by the first zero byte.
    unsigned char last[16] = {};
    if (i < n) std::memcpy(last, s + i, n - i);
    const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
    if (BlockFault(input, previous, previousIncomplete)) return exactly(i);
    return std::nullopt;
}

// SSSE3, where the processor has it; asked once.
bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

std::optional<std::size_t> FirstInvalidUtf8(std::string_view text) {
    // 64 bytes at a time where the processor can.
    if (const Utf8BlockCheck check = Utf8VectorBlockCheck()) {
        if (const auto block = check(text)) return FirstInvalidAround(text, *block);
        return std::nullopt;
    }
#if defined(__x86_64__)
    if (HasSsse3()) return FirstInvalidUtf8Ssse3(text);
#endif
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
