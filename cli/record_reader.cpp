#include "record_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

RecordReader::RecordReader(int fd, char end, std::function<void()> beforeRead)
    : fd_(fd), end_(end), beforeRead_(std::move(beforeRead)), buffer_(64 * 1024) {}

bool RecordReader::Next(std::string& record, bool& ended) {
    record.clear();
    ended = false;
    for (;;) {
        if (begin_ < filled_) {
            const char* start = buffer_.data() + begin_;
            const std::size_t available = filled_ - begin_;
            if (const void* endByte = std::memchr(start, end_, available)) {
                const auto length = static_cast<std::size_t>(static_cast<const char*>(endByte) - start);
                record.append(start, length);
                begin_ += length + 1;
                ended = true;
                return true;
            }
            record.append(start, available);
            begin_ = filled_;
        }
        if (atEnd_) return !record.empty();
        beforeRead_();
        const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        begin_ = 0;
        filled_ = static_cast<std::size_t>(got);
        atEnd_ = got == 0;
    }
}
