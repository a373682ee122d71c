// The reader's records, and the scan that finds their ends and the bytes
// they may not hold, against the same found byte by byte: ends and such
// bytes at every place around the scan's 64-byte blocks and the ends of
// reads, and input that comes a byte or a few at a time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "record_reader.hpp"
#include "record_scan.hpp"

namespace {

// What ScanRecords finds, byte by byte.
struct Scan {
    std::vector<std::uint32_t> ends, suspects;
    bool operator==(const Scan&) const = default;
};

Scan ScanByByte(std::string_view bytes, char end) {
    Scan scan;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool crLf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (c == end) scan.ends.push_back(static_cast<std::uint32_t>(i));
        else if ((c == '\0' || c == '\n' || c == '\r') && !crLf) scan.suspects.push_back(static_cast<std::uint32_t>(i));
    }
    return scan;
}

Scan ScanOf(std::string_view bytes, char end) {
    Scan scan;
    scan.ends.resize(bytes.size());
    scan.ends.resize(ScanRecords(bytes, end, scan.ends.data(), scan.suspects));
    return scan;
}

TEST(RecordScan, FindsEndsAndSuspectsAtEveryPlaceAroundBlocks) {
    // Pieces put at every place of buffers around one, two and three
    // 64-byte blocks, in text of letters and bytes above 127.
    const std::string pieces[] = {"\n", std::string(1, '\0'), "\r", "\r\n", "\r\r\n", "\t", "\x0b", "\x0e",
                                  "\n\n", "\xff", "\x8d"};
    for (const char end : {'\n', '\0'}) {
        for (const std::size_t size : {1, 15, 16, 17, 63, 64, 65, 127, 128, 129, 191, 192, 193}) {
            for (const std::string& piece : pieces) {
                for (std::size_t at = 0; at + piece.size() <= size; ++at) {
                    std::string bytes(size, 'a');
                    for (std::size_t i = 0; i < size; i += 3) bytes[i] = '\xea';
                    bytes.replace(at, piece.size(), piece);
                    SCOPED_TRACE(testing::Message() << "end " << int(end) << ", size " << size << ", piece "
                                                    << testing::PrintToString(piece) << " at " << at);
                    EXPECT_EQ(ScanOf(bytes, end), ScanByByte(bytes, end));
                }
            }
        }
    }
}

TEST(RecordScan, FindsEndsAndSuspectsInRandomBytes) {
    std::mt19937 random(30);
    const char alphabet[] = {'a', 'b', '\n', '\r', '\0', '\t', '\x7f', '\x80', '\xff', '\x0d' + 1};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 400, ' ');
        // Now and then mostly letters, now and then mostly the bytes sought.
        const unsigned common = random() % 2 == 0 ? 2 : sizeof alphabet;
        for (char& c : bytes) c = random() % 4 == 0 ? alphabet[random() % sizeof alphabet] : alphabet[random() % common];
        const char end = round % 2 == 0 ? '\n' : '\0';
        SCOPED_TRACE(testing::PrintToString(bytes));
        ASSERT_EQ(ScanOf(bytes, end), ScanByByte(bytes, end));
    }
}

// A record as the reader hands it out.
struct Record {
    std::string text;
    bool ended;
    bool operator==(const Record&) const = default;
};

std::vector<Record> SplitByByte(std::string_view bytes, char end) {
    std::vector<Record> records;
    std::size_t start = 0;
    for (std::size_t i; (i = bytes.find(end, start)) != std::string_view::npos; start = i + 1) {
        records.push_back({std::string(bytes.substr(start, i - start)), true});
    }
    if (start < bytes.size()) records.push_back({std::string(bytes.substr(start)), false});
    return records;
}

// Whether a record said to be plain holds a byte a plain one may not.
bool HoldsSuspect(std::string_view text, bool ended, char end) {
    if (end == '\n' && ended && text.ends_with('\r')) text.remove_suffix(1);
    return text.find('\0') != std::string_view::npos || text.find('\n') != std::string_view::npos ||
           text.find('\r') != std::string_view::npos;
}

// Reads `bytes` from a pipe that is given `piece` bytes before each read,
// with both NextView and Next; the records must be those found byte by
// byte, and none said to be plain may hold a suspect.
void ExpectRecords(const std::string& bytes, char end, std::size_t piece) {
    for (const bool views : {true, false}) {
        SCOPED_TRACE(testing::Message() << (views ? "NextView" : "Next") << ", pieces of " << piece);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        std::size_t given = 0;
        RecordReader reader(ends[0], end, [&] {
            if (given == bytes.size()) {
                if (ends[1] >= 0) close(ends[1]);
                ends[1] = -1;
                return;
            }
            const std::size_t size = std::min(piece, bytes.size() - given);
            ASSERT_EQ(write(ends[1], bytes.data() + given, size), static_cast<ssize_t>(size));
            given += size;
        });
        std::vector<Record> records;
        std::string_view view;
        std::string copy;
        bool ended = false;
        bool plain = false;
        while (views ? reader.NextView(view, ended, plain) : reader.Next(copy, ended)) {
            if (views) {
                EXPECT_FALSE(plain && HoldsSuspect(view, ended, end)) << testing::PrintToString(std::string(view));
                copy = view;
            }
            records.push_back({copy, ended});
        }
        close(ends[0]);
        EXPECT_EQ(records, SplitByByte(bytes, end));
    }
}

TEST(RecordReader, SplitsInputThatComesInPieces) {
    // Lines of every length from 0 to 140, some ending in CR LF, some
    // holding a zero byte, a lone CR or (for zero-terminated records) a LF,
    // and the last without its end.
    std::string lines, records;
    for (std::size_t length = 0; length <= 140; ++length) {
        std::string text(length, 'x');
        if (length % 5 == 1) text[length / 2] = '\0';
        if (length % 7 == 2) text[length / 3] = '\r';
        lines += text + (length % 3 == 0 ? "\r\n" : "\n");
        if (length % 5 == 1) text[length / 2] = '\n';
        records += text + '\0';
    }
    lines += "the last\r";
    records += "the last\r\n";
    for (const std::size_t piece : {1, 2, 3, 63, 64, 65, 4096}) {
        ExpectRecords(lines, '\n', piece);
        ExpectRecords(records, '\0', piece);
    }
}

TEST(RecordReader, SplitsAtTheEndsOfReadsOfAFile) {
    // A regular file is read 64 KiB at a time: line ends, CR LF line ends
    // split by a read's end, zero bytes and lone CRs at every place around
    // the first two such ends.
    for (const std::string& piece : {std::string("\n"), std::string("\r\n"), std::string(1, '\0'),
                                     std::string("\r")}) {
        for (std::size_t at = 65536 - 66; at < 65536 + 66; ++at) {
            std::string bytes(2 * 65536 + 100, 'y');
            for (std::size_t i = 0; i < bytes.size(); i += 97) bytes[i] = '\n';
            bytes.replace(at, piece.size(), piece);
            bytes.replace(at + 65536, piece.size(), piece);
            SCOPED_TRACE(testing::Message() << testing::PrintToString(piece) << " at " << at);
            std::FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            ASSERT_EQ(std::fflush(file), 0);
            std::rewind(file);
            RecordReader reader(fileno(file), '\n', [] {});
            std::vector<Record> records;
            std::string_view view;
            bool ended = false;
            bool plain = false;
            while (reader.NextView(view, ended, plain)) {
                EXPECT_FALSE(plain && HoldsSuspect(view, ended, '\n')) << testing::PrintToString(std::string(view));
                records.push_back({std::string(view), ended});
            }
            std::fclose(file);
            EXPECT_EQ(records, SplitByByte(bytes, '\n'));
        }
    }
}

}  // namespace
