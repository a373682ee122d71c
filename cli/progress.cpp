#include "progress.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <utility>
#include <vector>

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

// The code point of the UTF-8 character at `at`, whose length goes to
// `length`; a byte that starts none counts as one character of its own.
char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto b = static_cast<unsigned char>(text[at]);
    length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (at + length > text.size()) length = 1;
    if (length == 1) return b;
    char32_t code = b & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return code;
}

// Terminals give two columns to the wide and full-width characters of East
// Asian scripts: Hangul, CJK ideographs, kana, full-width forms.
bool Wide(char32_t code) {
    return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0x303E) ||
           (code >= 0x3041 && code <= 0x33FF) || (code >= 0x3400 && code <= 0x4DBF) ||
           (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xA000 && code <= 0xA4CF) ||
           (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
           (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
           (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

// The columns `text` (UTF-8) takes on a terminal.
std::size_t DisplayColumns(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        columns += Wide(CodePointAt(text, at, length)) ? 2 : 1;
    }
    return columns;
}

// The start of `text` (UTF-8) that takes at most `columns` columns on a
// terminal, cut between characters.
std::size_t FittingBytes(std::string_view text, std::size_t columns) {
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = 0;
        const std::size_t width = Wide(CodePointAt(text, at, length)) ? 2 : 1;
        if (used + width > columns) break;
        used += width;
        at += length;
    }
    return at;
}

// The terminal's width on standard error, 0 when it does not say.
std::size_t TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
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
                         std::optional<std::uint64_t> total, std::size_t columns) {
    const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
    // The parts in the order shown, each with its rank: on a narrow
    // terminal the lowest ranks are left out first.
    struct Part {
        std::string text;
        int rank;
    };
    std::vector<Part> parts{{std::to_string(records) + ' ' + std::string(unit), 4},
                            {HumanBytes(static_cast<double>(bytes)), 1},
                            {HumanBytes(rate) + "/s", 0}};
    if (total && *total > 0) {
        const std::uint64_t done = bytes < *total ? bytes : *total;
        parts.push_back({std::to_string(done * 100 / *total) + '%', 3});
        if (rate > 0) parts.push_back({Duration(static_cast<double>(*total - done) / rate) + " left", 2});
    }
    const auto join = [&parts] {
        std::string text;
        for (const Part& part : parts) text += (text.empty() ? "" : ", ") + part.text;
        return text;
    };
    std::string text = join();
    if (columns == 0) return text;
    // One column stays free: a line that reaches the last column leaves
    // the cursor waiting to wrap, where some terminals wrap at once and
    // others erase the last character with the line's end.
    const std::size_t room = columns - 1;
    while (DisplayColumns(text) > room && parts.size() > 1) {
        const auto lowest = std::min_element(parts.begin(), parts.end(),
                                             [](const Part& a, const Part& b) { return a.rank < b.rank; });
        parts.erase(lowest);
        text = join();
    }
    text.resize(FittingBytes(text, room));
    return text;
}

void Progress::Draw(Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Back to the line's start, and erase what a longer line before left.
    // Built by appending: "\r" + text draws a wrong -Wrestrict warning from GCC 12.
    std::string line(1, '\r');
    // Fitted to the terminal's width each time, as it may be resized: a
    // line that wrapped would leave its first part behind at each redraw.
    line += ProgressText(unit_, records_, bytes_, seconds, total_, TerminalColumns());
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
