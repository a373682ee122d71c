// The progress line's text: counts, sizes in decimal units, the rate, and
// for input of known size the share done and the time left.
#include <gtest/gtest.h>

#include "progress.hpp"

namespace {

TEST(ProgressText, ReadsAsCountsSizesAndTimeLeft) {
    struct Case {
        std::uint64_t records, bytes;
        double seconds;
        std::optional<std::uint64_t> total;
        const char* text;
    } cases[] = {
        {12, 999, 1.0, std::nullopt, "12 records, 999 B, 999 B/s"},
        {4096, 1'500'000, 2.0, std::nullopt, "4096 records, 1.5 MB, 750.0 kB/s"},
        // Known size: 40% done in 2 s, so 3 s left.
        {10, 4'000'000, 2.0, 10'000'000, "10 records, 4.0 MB, 2.0 MB/s, 40%, 0:03 left"},
        // Hours once there are more than 60 minutes left.
        {1, 1'000'000, 1.0, 4'000'000'000, "1 records, 1.0 MB, 1.0 MB/s, 0%, 1:06:39 left"},
        // A file that grew while it was read: never past 100%.
        {3, 2'000, 1.0, 1'000, "3 records, 2.0 kB, 2.0 kB/s, 100%, 0:00 left"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressText("records", c.records, c.bytes, c.seconds, c.total), c.text);
    }
}

// On a terminal `columns` wide the line keeps one column free, leaves out
// the rate, the bytes, the time left and the share done in that order, and
// cuts what still does not fit; a wide character takes two columns.
TEST(ProgressText, FitsTheTerminalsWidth) {
    struct Case {
        const char* unit;
        std::size_t columns;
        const char* text;
    } cases[] = {
        {"records", 0, "12000 records, 1.5 MB, 1.5 MB/s, 40%, 0:02 left"},
        {"records", 48, "12000 records, 1.5 MB, 1.5 MB/s, 40%, 0:02 left"},
        {"records", 47, "12000 records, 1.5 MB, 40%, 0:02 left"},
        {"records", 37, "12000 records, 40%, 0:02 left"},
        {"records", 30, "12000 records, 40%, 0:02 left"},
        {"records", 29, "12000 records, 40%"},
        {"records", 19, "12000 records, 40%"},
        {"records", 18, "12000 records"},
        {"records", 10, "12000 rec"},
        {"records", 1, ""},
        // "줄" takes two columns, so that "12000 줄, 40%, 0:02 left" takes 24.
        {"줄", 25, "12000 줄, 40%, 0:02 left"},
        {"줄", 24, "12000 줄, 40%"},
        {"줄", 13, "12000 줄"},
        {"줄", 9, "12000 줄"},
        {"줄", 8, "12000 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressText(c.unit, 12000, 1'500'000, 1.0, 3'750'000, c.columns), c.text)
            << c.unit << ", " << c.columns << " columns";
    }
}

}  // namespace
