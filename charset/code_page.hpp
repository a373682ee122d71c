// A character set read and written through tables that iconv itself fills
// in, once per set and process: what each byte and each pair of bytes
// decodes to, and what each code point of the Basic Multilingual Plane
// encodes to. Code points past it, which none of these sets decodes to (a
// set that does stays with iconv), are asked of iconv when met. Covered
// are UTF-8 (by rule, glibc's: it has too many sequences to ask about) and
// the stateless sets that keep ASCII as its own bytes and use at most two
// bytes a character: code page 949 (UHC), EUC-KR, ISO-8859-*, the Windows
// code pages 125x, KOI8-R, ... Other sets (stateful ones, those of longer
// characters, those whose decoder holds a character back to combine it
// with the next) stay with iconv.
#ifndef CHARSET_CODE_PAGE_HPP
#define CHARSET_CODE_PAGE_HPP

#include <cstddef>
#include <cstdint>
#include <iconv.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CodePage {
public:
    // The set's tables, built on first use and shared by every thread
    // after that; nothing when the set is not one of those above (or iconv
    // does not know it).
    static std::shared_ptr<const CodePage> Find(const std::string& name);

    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    bool IsUtf8() const { return utf8_; }

    // What a sequence at the start of `n` bytes (n > 0) decodes to.
    static constexpr int Invalid = 0;      // not a sequence of the set
    static constexpr int Incomplete = -1;  // the bytes end inside one
    // Not a character either, but iconv reads both bytes of the pair before
    // it says so, and gives the offset after them (glibc's code page 949
    // does so for A2 E8).
    static constexpr int InvalidPair = -2;
    // The sequence's length, its code point in `code`; else Invalid,
    // Incomplete or InvalidPair, as iconv tells them apart.
    int Decode(const unsigned char* p, std::size_t n, char32_t& code) const {
        return utf8_ ? DecodeUtf8(p, n, code) : DecodeTable(p, n, code);
    }

    // Encoding writes the set's bytes for a code point (room for 6) and
    // gives their count, which may be 0 (glibc drops the tag characters
    // U+E0000 to U+E007F), or NotInSet.
    static constexpr int NotInSet = -1;

    // The tables of words the conversion loops read, each a character's
    // bytes, first lowest, and their count above them (<< 24), 0 where
    // decoding or encoding must answer (not a character, past U+FFFF, not
    // in the set). Tables only. They stay as long as the CodePage; a loop
    // takes them once, since its every store could otherwise be the
    // tables' own.
    struct Words {
        // A byte alone in UTF-8 (0 for a lead byte).
        const std::uint32_t* utf8Bytes;
        // lead << 8 | trail in UTF-8 (a row of zeros for a byte that leads
        // nothing); null when the set has no lead bytes.
        const std::uint32_t* utf8Pairs;
        // A code point below U+10000 in the set.
        const std::uint32_t* encoder;
    };
    Words Tables() const { return {utf8Bytes_, utf8Pairs_.empty() ? nullptr : utf8Pairs_.data(), encoder_.data()}; }

    // Whether the set has pairs and every byte from 0x80 up leads one or is
    // no character (code page 949, EUC-KR): a run of such bytes then splits
    // into pairs from its start, which the vector passes rely on.
    bool HighBytesLead() const { return highBytesLead_; }

    // For each byte from 0x80 up, the ranges of trail bytes (PairTrailBit
    // of pair_leads.hpp) that all make a character with it: most pairs of
    // text are valid at a glance from these 128 bytes.
    const std::uint8_t* PairRows() const { return pairRows_; }

    // Each kind of set's own decoding and encoding, for a caller that knows
    // which it has.
    static int DecodeUtf8(const unsigned char* p, std::size_t n, char32_t& code);
    int DecodeTable(const unsigned char* p, std::size_t n, char32_t& code) const;
    static int EncodeUtf8(char32_t code, unsigned char* out);
    int EncodeTable(char32_t code, unsigned char* out) const;

private:
    CodePage(const std::string& name, bool utf8) : name_(name), utf8_(utf8) {}
    static std::shared_ptr<const CodePage> Build(const std::string& name);
    bool BuildDecoder();
    bool BuildEncoder();
    bool EncodeAlone(iconv_t cd, char32_t code);
    bool EncodeRun(iconv_t skipping, char32_t first);
    void BuildUtf8();
    int EncodeAstral(char32_t code, unsigned char* out) const;

    // Byte entries beside code points.
    static constexpr std::uint32_t NoCharacter = 0xFFFFFFFF;
    static constexpr std::uint32_t LeadByte = 0xFFFFFFFE;
    static constexpr std::uint32_t NoCharacterPast = 0xFFFFFFFD;

    std::string name_;
    bool utf8_;
    std::uint32_t bytes_[256] = {};       // a byte alone: code point, LeadByte or NoCharacter
    std::vector<std::uint32_t> pairs_;    // lead << 8 | trail: code point, NoCharacter or NoCharacterPast
    std::vector<std::uint32_t> encoder_;  // code point: length << 24 | the bytes, first one lowest
    std::uint32_t utf8Bytes_[256] = {};   // bytes_ and pairs_ as Words gives them
    std::vector<std::uint32_t> utf8Pairs_;
    bool highBytesLead_ = false;
    std::uint8_t pairRows_[128] = {};
    // iconv from UTF-32LE for code points past the table, one at a time.
    iconv_t astral_ = reinterpret_cast<iconv_t>(-1);
    mutable std::mutex astralMutex_;
};

// Inline: the converters call these once a character.

inline int CodePage::DecodeUtf8(const unsigned char* p, std::size_t n, char32_t& code) {
    // glibc's reading of UTF-8, older than its bound of U+10FFFF: five- and
    // six-byte forms (F8 to FD) too, up to 7FFFFFFF, which the sets then do
    // not have. Overlong forms and surrogates are not UTF-8. A lead byte
    // followed, where the input ends early, by trail bytes only is a
    // character cut short, whatever they would have made.
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // Hangul and most other scripts people write: three bytes, E1 to EF
    // bar ED (no overlong form or surrogate among them).
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && n >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        code = (lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        return 3;
    }
    if (lead < 0xC2 || lead > 0xFD) return Invalid;
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
    const std::size_t present = n < length ? n : length;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < present; ++i) {
        if ((p[i] & 0xC0) != 0x80) return Invalid;
        value = value << 6 | (p[i] & 0x3F);
    }
    if (present < length) return Incomplete;
    constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
    if (value < Least[length] || (value >= 0xD800 && value < 0xE000)) return Invalid;
    code = value;
    return static_cast<int>(length);
}

inline int CodePage::DecodeTable(const unsigned char* p, std::size_t n, char32_t& code) const {
    const std::uint32_t entry = bytes_[p[0]];
    if (entry < NoCharacterPast) {
        code = entry;
        return 1;
    }
    if (entry == NoCharacter) return Invalid;
    if (n < 2) return Incomplete;
    const std::uint32_t pair = pairs_[p[0] << 8 | p[1]];
    if (pair >= NoCharacterPast) return pair == NoCharacter ? Invalid : InvalidPair;
    code = pair;
    return 2;
}

inline int CodePage::EncodeUtf8(char32_t code, unsigned char* out) {
    if (code < 0x80) {
        out[0] = static_cast<unsigned char>(code);
        return 1;
    }
    // Whatever the decoders give, up to 7FFFFFFF, as glibc writes it.
    const int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : code < 0x200000 ? 4 : code < 0x4000000 ? 5 : 6;
    for (int i = length - 1; i > 0; --i, code >>= 6) out[i] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    out[0] = static_cast<unsigned char>((0xFF00 >> length) | code);
    return length;
}

inline int CodePage::EncodeTable(char32_t code, unsigned char* out) const {
    if (code >= 0x10000) return EncodeAstral(code, out);
    // All three bytes written, whatever the length: the caller has room.
    const std::uint32_t entry = encoder_[code];
    out[0] = static_cast<unsigned char>(entry);
    out[1] = static_cast<unsigned char>(entry >> 8);
    out[2] = static_cast<unsigned char>(entry >> 16);
    const int length = static_cast<int>(entry >> 24);
    return length == 0 ? NotInSet : length;
}

#endif  // CHARSET_CODE_PAGE_HPP
