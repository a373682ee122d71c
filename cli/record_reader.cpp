/*
 * Implements the reader: Read refills a 64 KiB buffer with read(2), retrying on EINTR, and
 * ScanRecords finds every end byte and suspect in it in one pass. Next and NextPart copy records
 * out through AppendPart, while NextView's slow path, ReadOn, moves the start of an unfinished
 * record into carry_ before each refill. beforeRead_ runs before every refill, so views into
 * buffer_ must be done with by then.
 */
#include "record_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>
#include <utility>

#include "record_scan.hpp"

namespace {

constexpr std::size_t BufferSize = 64 * 1024;
// After the last suspect: a position past every buffer's end.
constexpr std::uint32_t NoSuspect = std::numeric_limits<std::uint32_t>::max();

}  // namespace

RecordReader::RecordReader(int fd, char end, std::function<void()> beforeRead)
    : fd_(fd), end_(end), beforeRead_(std::move(beforeRead)), buffer_(BufferSize), ends_(BufferSize),
      suspects_{NoSuspect} {}

void RecordReader::Read() {
    begin_ = filled_ = endCount_ = nextEnd_ = nextSuspect_ = 0;
    suspects_.assign(1, NoSuspect);
    for (;;) {
        const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
        if (got >= 0) {
            filled_ = static_cast<std::size_t>(got);
            // A read of 0 bytes marks the end, and afterRead_ then sees the empty piece.
            atEnd_ = got == 0;
            break;
        }
        if (errno != EINTR) throw std::system_error(errno, std::generic_category());
    }
    if (afterRead_) afterRead_(std::string_view(buffer_.data(), filled_));
    suspects_.clear();
    endCount_ = ScanRecords(std::string_view(buffer_.data(), filled_), end_, ends_.data(), suspects_);
    // Appended after the scan, since ScanRecords only appends real positions.
    suspects_.push_back(NoSuspect);
}

bool RecordReader::Next(std::string& record, bool& ended) {
    record.clear();
    ended = false;
    bool read = false;
    while (!ended && AppendPart(record, ended)) read = true;
    return read;
}

bool RecordReader::AppendPart(std::string& out, bool& ended) {
    for (;;) {
        if (begin_ < filled_) {
            bool plain = false;
            const std::size_t at = NextEnd(plain);
            out.append(buffer_.data() + begin_, at - begin_);
            ended = at < filled_;
            // With no end byte left, at equals filled_: for "ab\ncd" the first call gives "ab"
            // with ended true, the second "cd" with ended false, then a refill.
            begin_ = ended ? at + 1 : filled_;
            return true;
        }
        if (atEnd_) return false;
        beforeRead_();
        Read();
    }
}

RecordReader::Where RecordReader::ReadOn() {
    for (;;) {
        if (nextEnd_ < endCount_) {
            if (!carrying_) return Where::InBuffer;
            bool plain = false;
            const std::size_t at = NextEnd(plain);
            carry_.append(buffer_.data() + begin_, at - begin_);
            begin_ = at + 1;
            carrying_ = false;
            carryEnded_ = true;
            return Where::Carried;
        }
        if (atEnd_) {
            // The last record, without its end byte.
            if (!carrying_) return Where::None;
            carrying_ = false;
            carryEnded_ = false;
            return Where::Carried;
        }
        // The buffer ends inside a record: once the views handed out are
        // done with, its start moves to carry_ and the buffer is refilled.
        beforeRead_();
        // Cleared only when no record is carried, so a record spanning several buffers
        // accumulates.
        if (!carrying_) carry_.clear();
        // begin_ equal to filled_ means the buffer ended right after an end byte: nothing to
        // carry.
        if (begin_ < filled_) {
            carry_.append(buffer_.data() + begin_, filled_ - begin_);
            carrying_ = true;
        }
        Read();
    }
}
