#include "table_conversion.hpp"

#include <cstdint>
#include <cstring>

#include "ascii_run.hpp"
#include "kernels.hpp"

namespace {

struct Converted {
    std::size_t written;
    std::optional<CharsetConverter::Stop> stop;
};

// Writes the character of a word of CodePage::Words (its bytes first
// lowest, their count above them) to `d`, which has room for 4 bytes, and
// gives the count.
inline std::size_t PutWord(std::uint32_t word, unsigned char*& d) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(d, &word, 4);  // the count's byte is written over next
#else
    d[0] = static_cast<unsigned char>(word);
    d[1] = static_cast<unsigned char>(word >> 8);
    d[2] = static_cast<unsigned char>(word >> 16);
#endif
    const std::size_t count = word >> 24;
    d += count;
    return count;
}

// The loop for one kind of set on each side, so that neither is asked
// which it is once a character. `d` has room for 3 bytes an input byte and
// 8 more: no character of these sets is more than 3 times as long in
// another, as their tables hold no character past U+FFFF, and a character
// is written 4 bytes at a time. With `vectorPass`, where the processor
// has one: from UTF-8, a vector pass takes what it can before each
// character the loop converts itself; from a set of pairs into UTF-8, one
// takes what it can from the start.
template <bool FromUtf8, bool ToUtf8>
Converted Convert(const CodePage& from, const CodePage& to, const unsigned char* s, std::size_t n, unsigned char* d,
                  bool vectorPass) {
    unsigned char* const begin = d;
    const auto stop = [&](std::size_t at, bool incomplete) {
        return Converted{static_cast<std::size_t>(d - begin), CharsetConverter::Stop{at, incomplete}};
    };
    // The tables of the side read by word.
    const CodePage::Words words = FromUtf8 ? to.Tables() : from.Tables();
    std::size_t i = 0;
    if constexpr (!FromUtf8 && ToUtf8) {
        const PairsToUtf8Pass pairsPass = ActiveCharsetKernels().pairsToUtf8;
        if (vectorPass && pairsPass && from.HighBytesLead()) i = pairsPass(words.utf8Pairs, s, n, d);
    }
    [[maybe_unused]] const Utf8ToTablePass pass =
        FromUtf8 && !ToUtf8 && vectorPass ? ActiveCharsetKernels().utf8ToTable : nullptr;
    while (i < n) {
        if constexpr (FromUtf8 && !ToUtf8) {
            if (pass) {
                const Utf8PassDone done = pass(words.encoder, s + i, n - i, d);
                i += done.read;
                d += done.written;
                if (i == n) break;
            }
        }
        if (s[i] < 0x80) {
            // One ASCII byte between two other characters, most often a
            // space between words, is copied without looking for a run.
            if (i + 1 < n && s[i + 1] >= 0x80) {
                *d++ = s[i++];
                continue;
            }
            const std::size_t run = CopyAsciiRun(s + i, n - i, d);
            i += run;
            d += run;
            continue;
        }
        if constexpr (FromUtf8 && !ToUtf8) {
            // Hangul and most other scripts people write: three bytes, E1
            // to EF bar ED (no overlong form or surrogate among them), a
            // code point below U+10000, one table entry.
            const unsigned lead = s[i];
            if (n - i >= 3 && lead - 0xE1 <= 0xEF - 0xE1 && lead != 0xED && (s[i + 1] & 0xC0) == 0x80 &&
                (s[i + 2] & 0xC0) == 0x80) {
                const char32_t code = (lead & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
                if (PutWord(words.encoder[code], d) == 0) return stop(i, false);
                i += 3;
                continue;
            }
        }
        if constexpr (!FromUtf8 && ToUtf8) {
            if (const std::uint32_t word = words.utf8Bytes[s[i]]) {
                PutWord(word, d);
                ++i;
                continue;
            }
            if (words.utf8Pairs && n - i >= 2) {
                if (const std::uint32_t word = words.utf8Pairs[s[i] << 8 | s[i + 1]]) {
                    PutWord(word, d);
                    i += 2;
                    continue;
                }
            }
        }
        char32_t code;
        const int length = FromUtf8 ? CodePage::DecodeUtf8(s + i, n - i, code) : from.DecodeTable(s + i, n - i, code);
        if (length <= 0) return stop(length == CodePage::InvalidPair ? i + 2 : i, length == CodePage::Incomplete);
        const int written = ToUtf8 ? CodePage::EncodeUtf8(code, d) : to.EncodeTable(code, d);
        if (written == CodePage::NotInSet) return stop(i, false);
        d += written;
        i += static_cast<std::size_t>(length);
    }
    return Converted{static_cast<std::size_t>(d - begin), std::nullopt};
}

Converted ConvertInto(const CodePage& from, const CodePage& to, std::string_view text, unsigned char* d,
                      bool vectorPass = true) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    if (from.IsUtf8()) {
        return to.IsUtf8() ? Convert<true, true>(from, to, s, n, d, vectorPass)
                           : Convert<true, false>(from, to, s, n, d, vectorPass);
    }
    return to.IsUtf8() ? Convert<false, true>(from, to, s, n, d, vectorPass)
                       : Convert<false, false>(from, to, s, n, d, vectorPass);
}

}  // namespace

std::optional<CharsetConverter::Stop> ConvertByTables(const CodePage& from, const CodePage& to,
                                                      std::string_view text, std::string& out, bool vectorPass) {
    // A short text, a record of the tool's, goes through a buffer on the
    // stack: making `out` longer and then shorter again would cost more
    // than converting it.
    constexpr std::size_t Short = 1024;
    if (text.size() <= Short) {
        unsigned char buffer[3 * Short + 8];
        const Converted converted = ConvertInto(from, to, text, buffer, vectorPass);
        out.append(reinterpret_cast<const char*>(buffer), converted.written);
        return converted.stop;
    }
    const std::size_t start = out.size();
    out.resize(start + 3 * text.size() + 8);
    const Converted converted =
        ConvertInto(from, to, text, reinterpret_cast<unsigned char*>(out.data() + start), vectorPass);
    out.resize(start + converted.written);
    return converted.stop;
}

std::size_t RoomToConvert(std::span<const std::string_view> texts) {
    std::size_t total = 0;
    for (const std::string_view text : texts) total += text.size();
    // Each text's own 8 bytes to spare are written over by the next one's
    // conversion.
    return 3 * total + 8;
}

void ConvertEachByTables(const CodePage& from, const CodePage& to, std::span<const std::string_view> texts,
                         unsigned char* room, std::string& out, std::vector<std::size_t>& ends,
                         std::vector<std::pair<std::size_t, CharsetConverter::Stop>>& stops) {
    ends.resize(texts.size());
    stops.clear();
    const std::size_t start = out.size();
    std::size_t at = 0;
    // From UTF-8 into a code page, and from a code page of pairs into
    // UTF-8, a vector pass takes the texts it can, the lines of a buffer
    // many at a time, and the loop each text it leaves.
    const CharsetKernels& kernels = ActiveCharsetKernels();
    TextsPass pass = nullptr;
    const std::uint32_t* table = nullptr;
    if (from.IsUtf8() && !to.IsUtf8()) {
        pass = kernels.utf8ToTableEach;
        table = to.Tables().encoder;
    } else if (from.HighBytesLead() && to.IsUtf8()) {
        pass = kernels.pairTextsToUtf8;
        table = from.Tables().utf8Pairs;
    }
    // The texts as the pass reads them.
    std::vector<TextBytes> bytes;
    if (pass) {
        bytes.reserve(texts.size());
        for (const std::string_view text : texts) bytes.push_back({text.data(), text.size()});
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (pass) {
            const TextsDone done = pass(table, bytes.data() + i, bytes.size() - i, room + at, ends.data() + i, start + at);
            i += done.texts;
            at += done.written;
            if (i == texts.size()) break;
        }
        const Converted converted = ConvertInto(from, to, texts[i], room + at);
        if (converted.stop) stops.emplace_back(i, *converted.stop);
        else at += converted.written;
        ends[i] = start + at;
    }
    out.append(reinterpret_cast<const char*>(room), at);
}
