// Reads a file descriptor line by line with read(2). Unlike std::getline,
// which ends quietly on a read error as on the end of the input, it tells
// the two apart, so that input lost to a read error is never taken for the
// whole of it.
#ifndef VANTOK_CLI_LINE_READER_HPP
#define VANTOK_CLI_LINE_READER_HPP

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class LineReader {
public:
    // `beforeRead` runs before each read(2) that may wait for input: the
    // place to flush output, so that a person typing at a terminal sees each
    // result before typing the next line.
    LineReader(int fd, std::function<void()> beforeRead);

    // Reads the next line, without its line break, into `line`. A last line
    // without a line break counts as a line. Returns false at the end of the
    // input. Throws std::system_error when reading fails, and std::bad_alloc
    // when the line does not fit in memory.
    bool Next(std::string& line);

private:
    int fd_;
    std::function<void()> beforeRead_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // the unread bytes are buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool ended_ = false;
};

#endif  // VANTOK_CLI_LINE_READER_HPP
