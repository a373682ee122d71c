#include "progress.hpp"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <utility>

namespace {

// The first line waits this long, so that short runs show nothing.
constexpr auto FirstDraw = std::chrono::seconds(1);
constexpr auto Redraw = std::chrono::milliseconds(250);

std::string Duration(double seconds) {
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

// Writes to standard error's descriptor directly: progress is never held
// back in a buffer behind other messages, and never interleaves with them.
void WriteError(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (wrote <= 0) return;  // progress is a courtesy: nothing to report
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace

std::string HumanBytes(double bytes) {
    static constexpr const char* Units[] = {"B", "kB", "MB", "GB", "TB"};
    std::size_t unit = 0;
    while (bytes >= 1000 && unit + 1 < std::size(Units)) {
        bytes /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, Units[unit]);
    return text;
}

Progress::Progress(bool shown, std::string unit)
    : enabled_(shown && isatty(STDERR_FILENO) == 1),
      unit_(std::move(unit)),
      start_(Clock::now()),
      nextDraw_(start_ + FirstDraw) {
    if (!enabled_) return;
    errors_.emplace(*this, std::cerr.rdbuf());
    std::cerr.rdbuf(&*errors_);
}

Progress::~Progress() {
    Clear();
    if (errors_) std::cerr.rdbuf(errors_->Original());
}

int Progress::ClearingBuffer::overflow(int c) {
    progress_.Clear();
    return c == traits_type::eof() ? traits_type::not_eof(c) : original_->sputc(static_cast<char>(c));
}

std::streamsize Progress::ClearingBuffer::xsputn(const char* text, std::streamsize count) {
    progress_.Clear();
    return original_->sputn(text, count);
}

int Progress::ClearingBuffer::sync() { return original_->pubsync(); }

void Progress::Advance(std::uint64_t records, std::uint64_t bytes) {
    records_ += records;
    bytes_ += bytes;
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now >= nextDraw_) Draw(now);
}

std::string ProgressText(std::string_view unit, std::uint64_t records, std::uint64_t bytes, double seconds,
                         std::optional<std::uint64_t> total) {
    const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
    std::string text = std::to_string(records) + ' ' + std::string(unit) + ", " +
                       HumanBytes(static_cast<double>(bytes)) + ", " + HumanBytes(rate) + "/s";
    if (total && *total > 0) {
        const std::uint64_t done = bytes < *total ? bytes : *total;
        text += ", " + std::to_string(done * 100 / *total) + '%';
        if (rate > 0) text += ", " + Duration(static_cast<double>(*total - done) / rate) + " left";
    }
    return text;
}

void Progress::Draw(Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Back to the line's start, and erase what a longer line before left.
    // Built by appending: "\r" + text draws a wrong -Wrestrict warning from GCC 12.
    std::string line(1, '\r');
    line += ProgressText(unit_, records_, bytes_, seconds, total_);
    line += "\x1b[K";
    WriteError(line);
    drawn_ = true;
    nextDraw_ = now + Redraw;
}

void Progress::Clear() {
    if (!drawn_) return;
    WriteError("\r\x1b[K");
    drawn_ = false;
}
