// UTF-8, read strictly, where iconv does not: glibc's UTF-8 decoder takes
// sequences past U+10FFFF (F4 90 80 80) and five- and six-byte forms. The
// strict reading, for the checks on texts here and key finding's scoring of
// plain bytes as UTF-8 text. The table conversions read UTF-8 as glibc does
// instead (CodePage::DecodeUtf8, code_page.hpp), so that they convert
// exactly what iconv would.
#ifndef CHARSET_UTF8_HPP
#define CHARSET_UTF8_HPP

#include <cstddef>
#include <string_view>

// The length of the sequence a lead byte announces by its high bits: 2, 3
// or 4, and 1 for any other byte. Where a sequence failed to convert, this
// is how far it reaches.
constexpr std::size_t Utf8LeadLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The well-formed sequence at the start of the n bytes at `p` (n > 0): its
// length, with its code point in `code`; 0 when it is not one (a trail
// byte, an overlong form, a surrogate, past U+10FFFF, or cut short).
// Inline: key finding reads every plain byte of every candidate key this
// way.
inline std::size_t Utf8Sequence(const unsigned char* p, std::size_t n, char32_t& code) {
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // Below C2: trail bytes and the overlong two-byte leads C0 and C1.
    if (lead < 0xC2 || lead > 0xF4) return 0;
    const std::size_t length = Utf8LeadLength(lead);
    if (n < length) return 0;
    // The second byte's range rules out the overlong three- and four-byte
    // forms (E0, F0), the surrogates (ED) and code points past U+10FFFF (F4).
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char c = p[i];
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
        code = code << 6 | (c & 0x3F);
    }
    return length;
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

#endif  // CHARSET_UTF8_HPP
