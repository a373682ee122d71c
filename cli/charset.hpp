// Strict conversion of text between two iconv character sets. Nothing is
// ever replaced: a character that does not convert is reported.
#ifndef VANTOK_CLI_CHARSET_HPP
#define VANTOK_CLI_CHARSET_HPP

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

class CharsetConverter {
public:
    // Throws std::runtime_error when iconv knows no conversion between them.
    CharsetConverter(const std::string& to, const std::string& from);
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    // Converts `text` into `out`. Returns nothing on success, else a
    // description of the first byte sequence that did not convert.
    std::optional<std::string> Convert(std::string_view text, std::string& out);

private:
    iconv_t cd_;
    std::string from_;
    std::string to_;
};

#endif  // VANTOK_CLI_CHARSET_HPP
