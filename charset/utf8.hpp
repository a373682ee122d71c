// Checking UTF-8 strictly, where iconv does not: glibc's UTF-8 decoder
// takes sequences past U+10FFFF (F4 90 80 80) and five- and six-byte forms.
#ifndef CHARSET_UTF8_HPP
#define CHARSET_UTF8_HPP

#include <string_view>

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

#endif  // CHARSET_UTF8_HPP
