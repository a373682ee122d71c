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
        if (afterRead_) afterRead_(std::string_view(buffer_.data(), filled_));
    }
}

bool RecordReader::NextView(std::string_view& record, bool& ended) {
    ended = false;
    for (;;) {
        const char* start = buffer_.data() + begin_;
        const std::size_t available = filled_ - begin_;
        if (const void* endByte = available > 0 ? std::memchr(start, end_, available) : nullptr) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(endByte) - start);
            begin_ += length + 1;
            ended = true;
            if (carrying_) {
                carry_.append(start, length);
                carrying_ = false;
                record = carry_;
            } else {
                record = std::string_view(start, length);
            }
            return true;
        }
        if (atEnd_) {
            // The last record, without its end byte.
            if (!carrying_) return false;
            carrying_ = false;
            record = carry_;
            return true;
        }
        // The buffer ends inside a record: once the views handed out are
        // done with, its start moves to carry_ and the buffer is refilled.
        beforeRead_();
        if (!carrying_) carry_.clear();
        if (available > 0) {
            carry_.append(start, available);
            carrying_ = true;
        }
        begin_ = filled_ = 0;
        for (;;) {
            const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
            if (got >= 0) {
                filled_ = static_cast<std::size_t>(got);
                atEnd_ = got == 0;
                if (afterRead_) afterRead_(std::string_view(buffer_.data(), filled_));
                break;
            }
            if (errno != EINTR) throw std::system_error(errno, std::generic_category());
        }
    }
}
