// CSV records are converted many at a time: everything a run gives (the
// output's bytes, each failure's message, their order, where a strict run
// stops, whether it failed and came to its end) must be what it gives when
// each record is converted alone as soon as it is read (batches of one).
// The records fall across batch ends and the ends of reads: quoted fields
// with line breaks, records longer than a read, and failing fields,
// malformed quotes, records too short for the columns and blank lines at
// every place of a batch; read from a file and from a pipe written in
// pieces of random sizes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "conversion.hpp"
#include "input_check.hpp"
#include "output.hpp"
#include "progress.hpp"
#include "record_cipher.hpp"

namespace {

using vantok::text::Direction;

struct Case {
    const char* label;
    Direction direction;
    std::optional<std::string> charset;  // the cipher's character set; none for raw bytes
    bool checkResults;                   // decrypt: results checked as UTF-8
    bool strict;
    char delimiter;
    bool header;
    std::vector<std::string> columns;
};

struct Result {
    std::string output;
    std::string errors;
    bool failed;
    bool complete;
};

enum class Source { File, Pipe };

// An unnamed file holding `bytes`, read from its start.
int FileOf(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    const int fd = dup(fileno(file));
    std::fclose(file);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string ReadAll(int fd) {
    lseek(fd, 0, SEEK_SET);
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

// Waits until the reader of the pipe `fd` writes to has read all that was
// written, or has closed its end.
void WaitUntilRead(int fd) {
    for (;;) {
        int unread = 0;
        if (ioctl(fd, FIONREAD, &unread) != 0 || unread == 0) return;
        pollfd closed{fd, 0, 0};
        if (poll(&closed, 1, 1) > 0 && (closed.revents & POLLERR) != 0) return;
    }
}

// Converts `input` as the tool's run does, `batch` records at a time. From
// a pipe the input comes in pieces of random sizes, and is checked as UTF-8
// as it is read; the bytes before `pause` come alone: the rest is written
// once they are read.
Result Convert(const Case& setup, const std::string& input, std::size_t batch, Source source,
               std::size_t pause = std::string::npos) {
    vantok::text::RecordCipher cipher(setup.direction, 37, "UTF-8", setup.charset, false);
    const int outFd = FileOf({});
    Output output(outFd);
    Progress progress(false, "records");
    ConversionOptions options;
    options.mode = RecordMode::Csv;
    options.columns = setup.columns;
    options.header = setup.header;
    options.delimiter = setup.delimiter;
    options.strict = setup.strict;
    options.csvBatchRecords = batch;
    Conversion conversion(cipher, output, options, progress);
    if (setup.checkResults) conversion.CheckResults("UTF-8");
    InputCheck check("UTF-8", '\n');
    conversion.CheckInputs(&check);

    std::ostringstream errors;
    std::streambuf* const cerr = std::cerr.rdbuf(errors.rdbuf());
    if (source == Source::File) {
        const int fd = FileOf(input);
        conversion.Input(fd, "in.csv");
        close(fd);
    } else {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        std::thread writer([&input, pause, fd = ends[1]] {
            std::mt19937 rng(static_cast<unsigned>(input.size()));
            for (std::size_t at = 0; at < input.size();) {
                if (at == pause) WaitUntilRead(fd);
                std::size_t piece = std::min<std::size_t>(input.size() - at, rng() % 9000 + 1);
                if (at < pause) piece = std::min(piece, pause - at);
                const ssize_t put = write(fd, input.data() + at, piece);
                if (put <= 0) break;  // the run stopped reading
                at += static_cast<std::size_t>(put);
            }
            close(fd);
        });
        conversion.Input(ends[0], "in.csv");
        close(ends[0]);
        writer.join();
    }
    std::cerr.rdbuf(cerr);
    output.Flush();
    Result result{ReadAll(outFd), errors.str(), conversion.Failed(), conversion.Complete()};
    close(outFd);
    return result;
}

// What a failing field holds: a zero byte, which no text may hold, or a
// character code page 949 lacks.
std::string FailingValue(const Case& setup) { return setup.charset ? "x\xF0\x9F\x98\x80y" : std::string("a\0b", 3); }

std::string Word(std::mt19937& rng, std::size_t most) {
    static const std::string letters = "abcXYZ 019-.@";
    static const char* const korean[] = {"\xED\x95\x9C", "\xEA\xB5\xAD", "\xEC\x96\xB4", "\xEA\xB9\x80"};
    std::string word;
    const std::size_t length = rng() % (most + 1);
    for (std::size_t i = 0; i < length; ++i) {
        if (rng() % 4 == 0) word += korean[rng() % 4];
        else word += letters[rng() % letters.size()];
    }
    return word;
}

// A field as the file holds it. `failing` is how many in 1000 fields fail;
// the rest are plain or quoted, with delimiters, quotes and line breaks
// inside, and now and then longer than a read.
std::string Field(std::mt19937& rng, const Case& setup, int failing) {
    const char d = setup.delimiter;
    if (static_cast<int>(rng() % 1000) < failing) {
        return rng() % 2 ? FailingValue(setup) : "\"ab\"c";  // or malformed quotes
    }
    switch (rng() % 8) {
        case 0: return "";
        // Built by appending: GCC 12's optimised build warns wrongly
        // (-Wrestrict) about a literal + a temporary string.
        case 1: {
            std::string field = "\"";
            field += Word(rng, 8);
            field += d;
            field += "\"\"";
            field += Word(rng, 8);
            field += "\n";
            field += Word(rng, 4);
            return field + "\r\n\"";
        }
        case 2: {
            std::string field = "\"";
            if (rng() % 150 != 0) return field.append(Word(rng, 20)).append("\"");
            while (field.size() < 70000) field += Word(rng, 60) + (rng() % 2 ? "\r\n" : "\n");
            return field + "\"";
        }
        default: return Word(rng, 24);
    }
}

// A CSV file of `records` records of four fields after a header, with a
// byte order mark, CR LF, LF and CR line ends, blank lines and, where
// `failing` allows, records too short for the fourth column.
std::string MakeCsv(const Case& setup, std::size_t records, int failing, unsigned seed) {
    std::mt19937 rng(seed);
    const char d = setup.delimiter;
    static const char* const ends[] = {"\r\n", "\n", "\r"};
    std::string csv = "\xEF\xBB\xBF";
    if (setup.header) csv += std::string("id") + d + "name" + d + "city" + d + "note\r\n";
    for (std::size_t r = 0; r < records; ++r) {
        if (rng() % 60 == 0) csv += "\n";
        const std::size_t fields = static_cast<int>(rng() % 1000) < failing * 2 ? 2 : 4;
        for (std::size_t f = 0; f < fields; ++f) {
            if (f) csv += d;
            csv += Field(rng, setup, failing);
        }
        if (r + 1 < records || seed % 2) csv += ends[rng() % 3];
    }
    return csv;
}

// Every batch size, from a file and from a pipe, against batches of one
// from the same source.
void ExpectAsAlone(const Case& setup, const std::string& input, std::size_t pause = std::string::npos) {
    for (const Source source : {Source::File, Source::Pipe}) {
        const Result alone = Convert(setup, input, 1, source, pause);
        for (const std::size_t batch : {2, 3, 2048}) {
            SCOPED_TRACE(std::string(setup.label) + (source == Source::File ? ", from a file" : ", from a pipe") +
                         ", batches of " + std::to_string(batch));
            const Result got = Convert(setup, input, batch, source, pause);
            const auto [errors, aloneErrors] =
                std::mismatch(got.errors.begin(), got.errors.end(), alone.errors.begin(), alone.errors.end());
            EXPECT_TRUE(got.errors == alone.errors)
                << "messages differ from:\n"
                << std::string(errors, std::find(errors, got.errors.end(), '\n')) << "\nwhere alone:\n"
                << std::string(aloneErrors, std::find(aloneErrors, alone.errors.end(), '\n'));
            EXPECT_TRUE(got.output == alone.output) << "outputs differ from byte "
                                                    << std::mismatch(got.output.begin(), got.output.end(),
                                                                     alone.output.begin(), alone.output.end())
                                                               .first -
                                                           got.output.begin();
            EXPECT_EQ(got.failed, alone.failed);
            EXPECT_EQ(got.complete, alone.complete);
        }
    }
}

const std::vector<std::string> NameAndFourth = {"name", "4"};

class CsvBatches : public testing::Test {
protected:
    // A pipe whose reader stops early must not end the test.
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(CsvBatches, GiveWhatEachRecordGivesAlone) {
    const Case setups[] = {
        {"encrypt, raw bytes", Direction::Encrypt, std::nullopt, false, false, ',', true, NameAndFourth},
        {"encrypt to code page 949, semicolons, no header", Direction::Encrypt, "CP949", false, false, ';', false,
         {"2", "4"}},
        {"decrypt, results checked", Direction::Decrypt, std::nullopt, true, false, ',', true, NameAndFourth},
        {"decrypt from code page 949, tabs", Direction::Decrypt, "CP949", false, false, '\t', true, {"note", "2"}},
    };
    unsigned seed = 1;
    for (const Case& setup : setups) {
        const std::string plain = MakeCsv(setup, 1500, 40, seed++);
        if (setup.direction == Direction::Encrypt) {
            ExpectAsAlone(setup, plain);
            continue;
        }
        // Plain text read as cipher text: most fields fail, some decrypt
        // to bytes that are no text. Then an encrypted file, where only
        // the fields kept as they were fail.
        ExpectAsAlone(setup, plain);
        Case encrypt = setup;
        encrypt.direction = Direction::Encrypt;
        encrypt.checkResults = false;
        ExpectAsAlone(setup, Convert(encrypt, plain, 2048, Source::File).output);
    }
}

TEST_F(CsvBatches, AStrictRunStopsWhereEachRecordAloneStops) {
    const Case setups[] = {
        {"strict encrypt", Direction::Encrypt, std::nullopt, false, true, ',', true, NameAndFourth},
        {"strict encrypt to code page 949", Direction::Encrypt, "CP949", false, true, ';', false, {"2", "4"}},
    };
    // A single failure in clean records, at a batch's first and last place
    // and past the first reads; or a record too short.
    for (const Case& setup : setups) {
        for (const std::size_t at : {0, 1, 64, 1400}) {
            for (const bool tooShort : {false, true}) {
                std::string csv = MakeCsv(setup, 1500, 0, 7);
                // The records start after the header's line, or the mark.
                std::size_t place = setup.header ? csv.find('\n') + 1 : 3;
                for (std::size_t r = 0; r < at; ++r) {
                    // Records end at CR, LF or CR LF outside quotes: find the
                    // next start by reading as the file does.
                    bool quoted = false;
                    for (;; ++place) {
                        if (csv[place] == '"') quoted = !quoted;
                        if (!quoted && (csv[place] == '\n' || csv[place] == '\r')) break;
                    }
                    place += csv.compare(place, 2, "\r\n") == 0 ? 2 : 1;
                    while (csv[place] == '\n') ++place;  // blank lines
                }
                // Before the record: a record of two fields, or a failing
                // value in the second column of one of six.
                const std::string d(1, setup.delimiter);
                csv.insert(place, tooShort ? "short" + d + "\r\n" : "x" + d + FailingValue(setup) + d);
                ExpectAsAlone(setup, csv);
            }
        }
    }
}

TEST_F(CsvBatches, AStrictRunReadsNoFurtherThanEachRecordAlone) {
    // Bytes not valid UTF-8 in the read after the one that ends a failing
    // record, from a pipe: the run stops at the record and never reads
    // them.
    const Case setup = {"strict, invalid bytes next", Direction::Encrypt, std::nullopt, false, true, ',', true,
                        NameAndFourth};
    std::string csv = MakeCsv(setup, 100, 0, 9) + "\n1," + FailingValue(setup) + ",c,d\n";
    const std::size_t pause = csv.size();
    csv += "1,\xFF,c,d\n" + MakeCsv(setup, 100, 0, 11).substr(3);
    const Result alone = Convert(setup, csv, 1, Source::Pipe, pause);
    EXPECT_EQ(alone.errors.find("UTF-8"), std::string::npos) << alone.errors;
    ExpectAsAlone(setup, csv, pause);
}

}  // namespace
