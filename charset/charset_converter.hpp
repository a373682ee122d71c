// Conversion of text between two character sets as iconv does it. It
// converts up to the first byte sequence that does not convert and says
// where that is; what to do about it (refuse, replace, explain) is the
// caller's choice. Between two sets that code_page.hpp covers (UTF-8, code
// page 949, EUC-KR, single-byte sets) it goes through tables iconv filled
// in, several times faster than iconv, with the same results and stops.
#ifndef CHARSET_CHARSET_CONVERTER_HPP
#define CHARSET_CHARSET_CONVERTER_HPP

#include <iconv.h>

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CodePage;

class CharsetConverter {
public:
    // Throws std::runtime_error when iconv knows no conversion between them.
    CharsetConverter(const std::string& to, const std::string& from);
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    const std::string& From() const { return from_; }
    const std::string& To() const { return to_; }

    // Where a conversion stopped: the offset in the input of the sequence
    // that did not convert, and whether the input ended inside it.
    struct Stop {
        std::size_t offset;
        bool incomplete;
    };

    // Appends the conversion of `text` to `out`. Returns nothing when all of
    // it converted, else where it stopped; `out` then holds the conversion of
    // the input before that point.
    std::optional<Stop> Convert(std::string_view text, std::string& out);

    // Converts each of `texts` as Convert does, their conversions one after
    // the other in `out` (appended to): text i's ends at ends[i]. A text
    // that does not convert leaves nothing in `out`, and `stops` (cleared
    // first) says where it stopped, by text index in ascending order. One
    // pass over many short texts, without a call of its own for each.
    void ConvertEach(std::span<const std::string_view> texts, std::string& out, std::vector<std::size_t>& ends,
                     std::vector<std::pair<std::size_t, Stop>>& stops);

    // The same conversion a piece at a time, for a text too long for one
    // call: Restart, then ConvertPiece on each piece in turn, `last` on the
    // last one, each going on from the state the one before left. Where a
    // piece other than the last ends inside a character, it stops with
    // `incomplete` at that character, and the next piece starts there.
    // Stops count from the piece's start.
    void Restart();
    std::optional<Stop> ConvertPiece(std::string_view piece, bool last, std::string& out);

private:
    iconv_t cd_;
    // Both set when the tables cover both sets.
    std::shared_ptr<const CodePage> fromPage_;
    std::shared_ptr<const CodePage> toPage_;
    std::string from_;
    std::string to_;
    // ConvertEach's room to convert into, kept from call to call: making
    // `out` that long would fill it with zeros first.
    std::unique_ptr<unsigned char[]> room_;
    std::size_t roomSize_ = 0;
};

// What CheckCipherCharset throws for a set that encodes text with zero
// bytes: a file in it can still be converted to another set first.
class CharsetWithZeroBytes : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws std::runtime_error, saying why, unless texts in the character set
// `name` can cross the cipher whole, which reads a text up to its first zero
// byte: the name must not be empty or lack letters and digits (iconv would
// take it for the locale's set), must carry no suffix such as "//IGNORE" or "//TRANSLIT" (iconv would
// drop or replace the characters that do not convert), and the set must not
// encode text with zero bytes (UTF-16, UTF-32, UCS-2), which shows in its
// letter A converted from `from` (CharsetWithZeroBytes then), and must
// encode each ASCII character as the one byte of its code, with no shift
// sequences (not EBCDIC, UTF-7 or ISO-2022-KR): line breaks and zero bytes
// are looked for in the bytes before conversion. An unknown set throws as
// the constructor does.
void CheckCipherCharset(const std::string& name, const std::string& from);

#endif  // CHARSET_CHARSET_CONVERTER_HPP
