// The check every input passes before any of its results are written: all
// of it valid text in the file's encoding (--encoding), the fields a CSV run
// copies as well as those it converts, so that a file never comes out with
// two encodings mixed. A regular file is checked whole before the run
// starts; a pipe or a terminal, which cannot be read twice, a piece at a
// time as it is read, each before any of its records is converted.
#ifndef VANTOK_CLI_INPUT_CHECK_HPP
#define VANTOK_CLI_INPUT_CHECK_HPP

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text_check.hpp"

// Whether `fd` is a regular file, which CheckFile reads whole.
bool IsRegularFile(int fd);

// An input found not valid, with InputCheck's message.
class InvalidInput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A regular file that became shorter or longer while CheckFile read it, as
// when another program cuts it short or appends to it.
class InputChanged : public std::runtime_error {
public:
    InputChanged() : std::runtime_error("changed while it was read") {}
};

class InputCheck {
public:
    // `recordEnd` is what places are counted in: lines ('\n') or
    // zero-terminated records ('\0'). Throws std::runtime_error when iconv
    // knows no such encoding.
    InputCheck(const std::string& encoding, char recordEnd);

    // Where the first invalid byte stands and what to do about it, as
    // "line 3: not valid UTF-8 at byte 41; if the file is in code page 949,
    // add --encoding cp949", or nothing when all is valid. Bytes count from 1
    // and from the start of the file.

    // A regular file, from its current position to its end; the position
    // does not move. Throws InputChanged when its size changes meanwhile,
    // std::system_error when it cannot be read.
    std::optional<std::string> CheckFile(int fd);

    // An input read as it comes: Start, then each piece read, in order, and
    // an empty piece at the input's end. A piece is checked up to its last
    // record end; the bytes after that, with the next piece, so that no
    // character is cut in two.
    void Start();
    std::optional<std::string> CheckNext(std::string_view piece);

private:
    // The message for an invalid byte at `offset` in `bytes`, which start at
    // byte `start` of the input, after `endsBefore` record ends.
    std::string Problem(std::string_view bytes, std::size_t offset, std::size_t start, std::size_t endsBefore);
    // What to try instead, judged by the line that holds the invalid byte.
    std::string Hint(std::string_view line) const;

    TextCheck check_;
    char recordEnd_;
    // Checks `bytes`, the next of the input, and counts them.
    std::optional<std::string> CheckPart(std::string_view bytes);

    std::size_t offset_ = 0;  // bytes of the input checked so far
    std::size_t ends_ = 0;    // record ends among them
    std::string carry_;       // bytes after a piece's last record end
};

#endif  // VANTOK_CLI_INPUT_CHECK_HPP
