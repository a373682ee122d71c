// The UTF-8 check of text_check.cpp 64 bytes at a time, with AVX-512 and
// VBMI where the processor has them: the same three table lookups on each
// byte's nibbles and the one before it, on four times as many bytes a step.
#ifndef CHARSET_UTF8_CHECK_VECTOR_HPP
#define CHARSET_UTF8_CHECK_VECTOR_HPP

#include <cstddef>
#include <optional>
#include <string_view>

// The offset of the first 64-byte block of `text` found at fault (a fault
// there, or in the last character of the block before, which ends in it),
// or nothing when `text` is well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF, nothing cut short). Reads no byte past
// the text.
using Utf8BlockCheck = std::optional<std::size_t> (*)(std::string_view text);

// The check for this processor, asked once; null when it has none.
Utf8BlockCheck Utf8VectorBlockCheck();

#endif  // CHARSET_UTF8_CHECK_VECTOR_HPP
