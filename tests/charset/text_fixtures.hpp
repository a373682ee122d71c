// What the character set tests share: texts written as UTF-8 and shown as
// hex, the strict UTF-8 reader's first fault, a page whose end a text is
// placed at, so that a read past the text ends the test, and a batch's
// texts converted at once and one at a time.
#ifndef TESTS_CHARSET_TEXT_FIXTURES_HPP
#define TESTS_CHARSET_TEXT_FIXTURES_HPP

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset_converter.hpp"
#include "utf8.hpp"

inline std::string Utf8(char32_t code) {
    std::string bytes;
    if (code < 0x80) {
        bytes += static_cast<char>(code);
    } else if (code < 0x800) {
        bytes += static_cast<char>(0xC0 | code >> 6);
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes += static_cast<char>(0xE0 | code >> 12);
        bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | code >> 18);
        bytes += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
    return bytes;
}

inline std::string Hex(std::string_view bytes) {
    std::string hex;
    for (const unsigned char c : bytes) {
        constexpr char Digits[] = "0123456789ABCDEF";
        hex += Digits[c >> 4];
        hex += Digits[c & 15];
        hex += ' ';
    }
    return hex;
}

// The first sequence utf8.hpp's reader does not take, character by
// character.
inline std::optional<std::size_t> FirstNotUtf8(std::string_view text) {
    char32_t code;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length =
            Utf8Sequence(reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i, code);
        if (length == 0) return i;
        i += length;
    }
    return std::nullopt;
}

// A text placed at the very end of a readable page, the next page mapped
// with no access, so that a conversion or check reading one byte past the
// text ends the test.
class PageEnd {
public:
    PageEnd() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        void* pages = mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) throw std::runtime_error("mmap failed");
        pages_ = static_cast<char*>(pages);
        if (mprotect(pages_ + size_, size_, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
    }
    ~PageEnd() { munmap(pages_, 2 * size_); }
    PageEnd(const PageEnd&) = delete;
    PageEnd& operator=(const PageEnd&) = delete;

    // `text`, up to a page, copied to end where the page does.
    std::string_view Place(std::string_view text) {
        if (text.size() > size_) throw std::length_error("a text longer than a page");
        char* at = pages_ + size_ - text.size();
        std::copy(text.begin(), text.end(), at);
        return {at, text.size()};
    }

private:
    std::size_t size_;
    char* pages_;
};

// What converting a batch of texts gave, as CharsetConverter::ConvertEach
// gives it: the texts' output one after another after "kept" (which the
// conversion must keep), where each text's ends, and the texts that stop.
struct BatchOutcome {
    std::string out = "kept";
    std::vector<std::size_t> ends;
    std::vector<std::pair<std::size_t, CharsetConverter::Stop>> stops;
};

// The batch converted at once.
inline BatchOutcome ConvertedAtOnce(CharsetConverter& converter, const std::vector<std::string_view>& texts) {
    BatchOutcome outcome;
    converter.ConvertEach(texts, outcome.out, outcome.ends, outcome.stops);
    return outcome;
}

// The `count` texts of a batch converted one at a time, by `convert(i,
// out)`, which appends text i's conversion to `out` and gives where it
// stops: a text that stops leaves nothing.
template <class Convert>
BatchOutcome ConvertedOneByOne(std::size_t count, Convert convert) {
    BatchOutcome outcome;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = outcome.out.size();
        if (const auto stop = convert(i, outcome.out)) {
            outcome.out.resize(start);
            outcome.stops.emplace_back(i, *stop);
        }
        outcome.ends.push_back(outcome.out.size());
    }
    return outcome;
}

#endif  // TESTS_CHARSET_TEXT_FIXTURES_HPP
