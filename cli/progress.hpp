// A line of progress on standard error for long runs: records done, bytes,
// the rate, and for input of known size how much is done and the time left.
// It appears only when standard error is a terminal and the run has lasted
// more than a second, is redrawn in place a few times a second, fitted to
// the terminal's width so that it never wraps, and is cleared at the end,
// so that nothing of it stays in the terminal and runs whose standard
// error is a file or a pipe are not changed at all.
#ifndef VANTOK_CLI_PROGRESS_HPP
#define VANTOK_CLI_PROGRESS_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

class Progress {
public:
    // `shown`: whether progress may be shown at all (not --quiet). `unit`
    // names what is counted: "records", "lines".
    Progress(bool shown, std::string unit);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The size of the whole input, when it is known (regular files).
    void SetTotal(std::optional<std::uint64_t> bytes) { total_ = bytes; }

    // Counts `records` more records done, of `bytes` bytes of input. Cheap
    // enough to call for every batch.
    void Advance(std::uint64_t records, std::uint64_t bytes);

    // Erases the line, if one is shown. Messages written to std::cerr
    // while the progress is shown erase it first themselves.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    void Draw(Clock::time_point now);

    // Stands in for std::cerr's buffer while progress may be shown: erases
    // the progress line before a message is written, so that the message
    // starts at the line's beginning and the next redraw comes below it.
    class ClearingBuffer : public std::streambuf {
    public:
        ClearingBuffer(Progress& progress, std::streambuf* original) : progress_(progress), original_(original) {}
        std::streambuf* Original() const { return original_; }

    protected:
        int overflow(int c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        Progress& progress_;
        std::streambuf* original_;
    };

    bool enabled_;
    std::string unit_;
    std::optional<std::uint64_t> total_;
    std::uint64_t records_ = 0;
    std::uint64_t bytes_ = 0;
    Clock::time_point start_;
    Clock::time_point nextDraw_;
    bool drawn_ = false;
    std::optional<ClearingBuffer> errors_;
};

// The progress line's text after `seconds`: "12000 records, 1.5 MB, 3.0 MB/s",
// and with the input's size known ", 40%, 0:02 left". For a terminal
// `columns` wide (0: no limit) it takes fewer than `columns` columns:
// the rate, the bytes, the time left and the share done are left out in
// that order until it fits, and what still does not fit is cut.
std::string ProgressText(std::string_view unit, std::uint64_t records, std::uint64_t bytes, double seconds,
                         std::optional<std::uint64_t> total, std::size_t columns = 0);

// "1.5 MB", "312 kB", "17 B": decimal units, as dd and pv report them.
std::string HumanBytes(double bytes);

#endif  // VANTOK_CLI_PROGRESS_HPP
