/*
 * Serves lines from a 64 KiB buffer that read(2) refills. Next scans the unread span for a line
 * break and carries a line that runs past the buffer's end across refills. It records a zero-byte
 * read, so that once the buffer is drained every later call returns false.
 */
#include "line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

LineReader::LineReader(int fd, std::function<void()> beforeRead)
    : fd_(fd), beforeRead_(std::move(beforeRead)), buffer_(64 * 1024) {}

bool LineReader::Next(std::string& line) {
    line.clear();
    for (;;) {
        if (begin_ < end_) {
            const char* start = buffer_.data() + begin_;
            const std::size_t available = end_ - begin_;
            if (const void* lineBreak = std::memchr(start, '\n', available)) {
                const auto length = static_cast<std::size_t>(static_cast<const char*>(lineBreak) - start);
                line.append(start, length);
                begin_ += length + 1;
                return true;
            }
            line.append(start, available);
            begin_ = end_;
        }
        // After the end, a last line without a break still counts; an empty one means no line is
        // left.
        if (ended_) return !line.empty();
        beforeRead_();
        const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        ended_ = got == 0;
    }
}
