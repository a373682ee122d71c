// A fast check that a text is all characters of its set, from the tables
// of code_page.hpp: where the first byte sequence that is not one lies,
// with iconv's reading of the set (a character cut short by the end of the
// text counts as not one) and at the offset iconv gives.
#ifndef CHARSET_SEQUENCE_CHECK_HPP
#define CHARSET_SEQUENCE_CHECK_HPP

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CodePage;

class SequenceCheck {
public:
    // Nothing when the tables do not cover the set (code_page.hpp says
    // which they do); ask iconv then.
    static std::optional<SequenceCheck> For(const std::string& charset);

    // The offset of the first byte sequence in `text` that is not a
    // character of the set; nothing when there is none.
    std::optional<std::size_t> FirstInvalid(std::string_view text) const;

    // How many of the texts one after another in `bytes`, text i from
    // offsets[i] to offsets[i + 1], are valid from the first on: the index
    // of the first that FirstInvalid finds fault with, else their count.
    std::size_t ValidTexts(std::string_view bytes, std::span<const std::size_t> offsets) const;

private:
    explicit SequenceCheck(std::shared_ptr<const CodePage> page) : page_(std::move(page)) {}
    std::shared_ptr<const CodePage> page_;
};

#endif  // CHARSET_SEQUENCE_CHECK_HPP
