// Whether bytes are valid text in a character set: the check a file's text
// passes before any of it is converted or copied, so that a file in one
// encoding never comes out with another one mixed in. UTF-8 is read as the
// strict reader of utf8.hpp reads it, a block at a time by the vector check
// of the path in use where it has one (kernels.hpp); the sets the conversion tables cover (code page 949,
// EUC-KR, single-byte sets) by those tables (sequence_check.hpp); any other
// set by converting to UTF-8 through iconv and seeing where that stops.
// Where the vector check finds a block at fault, and where there is no
// vector check, the strict reader finds the exact byte, 8 ASCII bytes at a
// time.
#ifndef CHARSET_TEXT_CHECK_HPP
#define CHARSET_TEXT_CHECK_HPP

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "charset_converter.hpp"
#include "sequence_check.hpp"

class TextCheck {
public:
    // Throws std::runtime_error when iconv knows no such set.
    explicit TextCheck(const std::string& encoding);

    const std::string& Encoding() const { return encoding_; }

    // The offset of the first byte of `text` that does not start a valid
    // character (or starts one that `text` ends inside), or nothing when
    // all of it is valid.
    std::optional<std::size_t> FirstInvalid(std::string_view text);

    // How many of the texts one after another in `bytes`, text i from
    // offsets[i] to offsets[i + 1], are valid from the first on: the index
    // of the first that FirstInvalid finds fault with, else their count.
    std::size_t ValidTexts(std::string_view bytes, std::span<const std::size_t> offsets);

private:
    std::string encoding_;
    std::optional<SequenceCheck> tables_;       // for the sets the tables cover
    std::unique_ptr<CharsetConverter> toUtf8_;  // for the others but UTF-8 itself
    std::string scratch_;                       // conversions, thrown away
};

// Whether two names given to iconv name the same character set, as far as
// that can be told safely from the names (charset_name.hpp): letters in
// either case, with or without punctuation (UTF8 and utf-8, EUCKR and
// EUC-KR), and CP949 and UHC, which glibc takes as names of one set; a name
// with a suffix such as //TRANSLIT only as itself.
bool SameCharset(const std::string& a, const std::string& b);

#endif  // CHARSET_TEXT_CHECK_HPP
