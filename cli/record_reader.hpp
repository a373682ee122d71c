// Reads a file descriptor record by record with read(2): records end with a
// chosen byte (a line break, or a zero byte as in `find -print0`). Unlike
// std::getline, which ends quietly on a read error as on the end of the
// input, it tells the two apart, so that input lost to a read error is never
// taken for the whole of it.
#ifndef VANTOK_CLI_RECORD_READER_HPP
#define VANTOK_CLI_RECORD_READER_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class RecordReader {
public:
    // `beforeRead` runs before each read(2) that may wait for input: the
    // place to flush output, so that a person typing at a terminal sees each
    // result before typing the next line.
    RecordReader(int fd, char end, std::function<void()> beforeRead);

    // Reads the next record, without its end byte, into `record`; `ended`
    // tells whether the end byte was there (the last record may lack it).
    // Returns false at the end of the input. Throws std::system_error when
    // reading fails, and std::bad_alloc when the record does not fit in
    // memory.
    bool Next(std::string& record, bool& ended);

    // Like Next, but a record that the buffer holds only the start of comes
    // in parts, a buffer at a time: `part` holds what the buffer held of it,
    // `ended` is false, and the next call goes on with the record. So no
    // record is held whole: for a file whose "lines" hold many records ended
    // otherwise, such as a CSV file whose lines end with a CR alone.
    bool NextPart(std::string& part, bool& ended) {
        part.clear();
        ended = false;
        return AppendPart(part, ended);
    }

    // Like Next, but without copying: `record` views the reader's own
    // memory, and stays valid until `beforeRead` next runs (every view
    // handed out must be done with by then), or until Next is called.
    // `plain` tells that the record holds no zero byte, no LF and no CR,
    // but for a CR at its end when a LF ends it (record_scan.hpp); false
    // tells only that it may hold one: so for a record that spans reads.
    // Inline for a record that begins and ends in the buffer, as most do.
    bool NextView(std::string_view& record, bool& ended, bool& plain) {
        if (nextEnd_ == endCount_ || carrying_) {
            switch (ReadOn()) {
            case Where::None:
                return false;
            case Where::Carried:
                record = carry_;
                ended = carryEnded_;
                plain = false;
                return true;
            case Where::InBuffer:
                break;
            }
        }
        const std::size_t at = NextEnd(plain);
        record = std::string_view(buffer_.data() + begin_, at - begin_);
        begin_ = at + 1;
        ended = true;
        return true;
    }

    // `afterRead` sees the bytes of each read(2) before any record in them
    // is handed out, and an empty piece at the end of the input; what it
    // throws, Next and NextView throw.
    void OnRead(std::function<void(std::string_view)> afterRead) { afterRead_ = std::move(afterRead); }

private:
    // The position of the next end byte in the buffer from begin_, or
    // filled_ when there is none; `plain` whether the bytes from begin_ up
    // to it hold no suspect.
    std::size_t NextEnd(bool& plain) {
        if (nextEnd_ == endCount_) return filled_;
        const std::uint32_t at = ends_[nextEnd_++];
        plain = suspects_[nextSuspect_] > at;
        while (suspects_[nextSuspect_] < at) ++nextSuspect_;
        return at;
    }
    // Where NextView's next record is, once ReadOn has read on as far as
    // it needed: none is left, it is in carry_ (it began in an earlier
    // buffer, or is the last and lacks its end byte), or it begins and ends
    // in the buffer.
    enum class Where { None, Carried, InBuffer };
    Where ReadOn();
    // Refills the buffer, and finds its end bytes and suspects.
    void Read();
    // Appends to `out` the next part of a record, as NextPart gives it.
    bool AppendPart(std::string& out, bool& ended);

    // A record that began in an earlier buffer: its bytes so far, and
    // whether it is still incomplete.
    std::string carry_;
    bool carrying_ = false;
    bool carryEnded_ = false;  // whether the record in carry_ had its end byte

    int fd_;
    char end_;
    std::function<void()> beforeRead_;
    std::function<void(std::string_view)> afterRead_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // the unread bytes are buffer_[begin_, end_)
    std::size_t filled_ = 0;
    bool atEnd_ = false;
    // The buffer's end bytes and suspects, found as it was read; the next
    // of each not yet passed. suspects_ ends with a position past the
    // buffer.
    std::vector<std::uint32_t> ends_;
    std::size_t endCount_ = 0;
    std::size_t nextEnd_ = 0;
    std::vector<std::uint32_t> suspects_;
    std::size_t nextSuspect_ = 0;
};

#endif  // VANTOK_CLI_RECORD_READER_HPP
