// The tool's CSV reading against RFC 4180's cases: fields split where the
// grammar says, values unquoted, and records read whole with their line
// breaks, so that a file can be written back byte for byte; and against
// Python's csv module on generated files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "csv.hpp"

namespace {

std::vector<std::string> Values(std::string_view record) {
    std::vector<std::string> values;
    for (const CsvField& field : SplitCsvRecord(record)) values.push_back(CsvFieldValue(record, field));
    return values;
}

TEST(Csv, SplitsFieldsAsTheGrammarSays) {
    const struct {
        std::string record;
        std::vector<std::string> values;
    } cases[] = {
        {"aaa,bbb,ccc", {"aaa", "bbb", "ccc"}},
        {"\"aaa\",\"bbb\",\"ccc\"", {"aaa", "bbb", "ccc"}},
        {"\"aaa\",\"b\r\nbb\",\"ccc\"", {"aaa", "b\r\nbb", "ccc"}},  // a line break inside quotes
        {"\"aaa\",\"b\"\"bb\",\"ccc\"", {"aaa", "b\"bb", "ccc"}},      // a doubled quote
        {"\"a,b\",c", {"a,b", "c"}},
        {"", {""}},
        {",", {"", ""}},
        {"a,,\"\"", {"a", "", ""}},
        {"\"\"\"\"", {"\""}},
        {" spaces are kept ,x", {" spaces are kept ", "x"}},
        {"한국어,\"김, 이\"", {"한국어", "김, 이"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Values(c.record), c.values) << c.record;
}

TEST(Csv, MarksFieldsWhoseQuotesAreBroken) {
    // An unclosed quote runs to the end of the record; bytes after a closing
    // quote run to the next comma.
    const struct {
        std::string record;
        std::size_t fields;
    } cases[] = {{"\"unclosed,x", 1}, {"\"closed\"tail,x", 2}};
    for (const auto& c : cases) {
        const auto fields = SplitCsvRecord(c.record);
        EXPECT_FALSE(fields[0].wellFormed) << c.record;
        EXPECT_EQ(fields.size(), c.fields) << c.record;
    }
    const auto fields = SplitCsvRecord("\"fine\",x");
    EXPECT_TRUE(fields[0].wellFormed && fields[0].quoted);
    EXPECT_TRUE(fields[1].wellFormed && !fields[1].quoted);
}

TEST(Csv, QuotesAFieldOnlyWhenItMust) {
    const struct {
        std::string value;
        bool quote;
        std::string field;
    } cases[] = {
        {"plain", false, "plain"},   {"plain", true, "\"plain\""},     {"a,b", false, "\"a,b\""},
        {"say \"hi\"", false, "\"say \"\"hi\"\"\""}, {"two\nlines", false, "\"two\nlines\""},
        {"a lone\rCR", false, "\"a lone\rCR\""}, {"", false, ""},
        {"\xEF\xBB\xBFmark", false, "\"\xEF\xBB\xBFmark\""},  // else read back as the file's byte order mark
    };
    for (const auto& c : cases) {
        std::string out;
        AppendCsvField(out, c.value, c.quote);
        EXPECT_EQ(out, c.field) << c.value;
    }
}

TEST(Csv, FindsDelimitersQuotesAndLineEndsAtEveryPlace) {
    // Fields and values are searched many bytes at a time: a byte that
    // splits a record or makes a value quoted counts wherever it stands,
    // in records and values shorter and longer than those steps.
    for (const char delimiter : {',', ';', '\t'}) {
        for (std::size_t length = 1; length <= 40; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'x');
                text[at] = delimiter;
                const auto fields = SplitCsvRecord(text, delimiter);
                ASSERT_EQ(fields.size(), 2u) << length << ", " << at;
                EXPECT_EQ(fields[0].end, at) << length << ", " << at;
                EXPECT_EQ(fields[1].begin, at + 1) << length << ", " << at;
                for (const char special : {delimiter, '"', '\r', '\n'}) {
                    text[at] = special;
                    std::string out;
                    AppendCsvField(out, text, false, delimiter);
                    EXPECT_EQ(out.front(), '"') << length << ", " << at << ", " << int(special);
                }
                text[at] = 'y';
                std::string out;
                AppendCsvField(out, text, false, delimiter);
                EXPECT_EQ(out, text);
            }
        }
    }
}

// The records CsvReader reads from `file`, with their line breaks, and the
// byte order mark it set apart; from a pipe that is given `piece` bytes of
// the file before each read, so that each read brings at most that many.
struct Read {
    std::vector<std::string> records, lineBreaks;
    std::string byteOrderMark;
};

Read ReadAll(const std::string& file, std::size_t piece = std::string::npos) {
    int fds[2];
    Read read;
    if (pipe(fds) != 0) return read;
    std::size_t given = 0;
    CsvReader reader(fds[0], [&] {
        if (given == file.size()) {
            if (fds[1] >= 0) close(fds[1]);
            fds[1] = -1;
            return;
        }
        const std::size_t size = std::min(piece, file.size() - given);
        if (write(fds[1], file.data() + given, size) != static_cast<ssize_t>(size)) ADD_FAILURE() << "short write";
        given += size;
    });
    std::string record, lineBreak;
    while (reader.Next(record, lineBreak)) {
        read.records.push_back(record);
        read.lineBreaks.push_back(lineBreak);
    }
    read.byteOrderMark = reader.ByteOrderMarkRead();
    if (fds[1] >= 0) close(fds[1]);
    close(fds[0]);
    return read;
}

// The file as the tool writes it back when it converts nothing.
std::string Rebuilt(const Read& read) {
    std::string file = read.byteOrderMark;
    for (std::size_t i = 0; i < read.records.size(); ++i) file += read.records[i] + read.lineBreaks[i];
    return file;
}

TEST(Csv, ReadsWholeRecordsAndTheirLineBreaks) {
    const std::string file =
        "name,note\r\n"
        "\"Kim\",\"two\r\nlines\"\r\n"
        "Lee,\"a \"\"quoted\"\" word\"\n"
        "last,without a line break";
    const Read read = ReadAll(file);
    EXPECT_EQ(read.records, (std::vector<std::string>{"name,note", "\"Kim\",\"two\r\nlines\"",
                                                      "Lee,\"a \"\"quoted\"\" word\"", "last,without a line break"}));
    EXPECT_EQ(read.lineBreaks, (std::vector<std::string>{"\r\n", "\r\n", "\n", ""}));
    EXPECT_EQ(Rebuilt(read), file);
}

TEST(Csv, EndsRecordsWhereTheyEnd) {
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        std::string file;
        std::vector<std::string> records, lineBreaks;
    } cases[] = {
        // A byte order mark is set apart first: the quote after it opens a
        // quoted field, and the line break inside that field is the field's.
        {bom + "\"memo\n,secret\",Kim\nnext\n", {"\"memo\n,secret\",Kim", "next"}, {"\n", "\n"}},
        {bom + "\"a\r\nb\"\r\n", {"\"a\r\nb\""}, {"\r\n"}},
        // A comma that opens an empty field, before a quoted field holding
        // a line break.
        {"1,,\"a\nb\",c\nnext\n", {"1,,\"a\nb\",c", "next"}, {"\n", "\n"}},
        // A CR alone ends a record, as old Macintosh programs end lines.
        {"1,Kim\r2,Lee\r3,Park\r", {"1,Kim", "2,Lee", "3,Park"}, {"\r", "\r", "\r"}},
        {"a\rb\r\nc\nd", {"a", "b", "c", "d"}, {"\r", "\r\n", "\n", ""}},
        {"a\r\rb\r", {"a", "", "b"}, {"\r", "\r", "\r"}},
        {"\"x\"\"\"\rnext", {"\"x\"\"\"", "next"}, {"\r", ""}},  // a CR after a closing quote
        // Inside quotes a CR is a byte of the field.
        {"\"a\rb\",c\rnext\r", {"\"a\rb\",c", "next"}, {"\r", "\r"}},
        {"\"a\r\",\"\r\"\n", {"\"a\r\",\"\r\""}, {"\n"}},
        {bom, {}, {}},
        {bom + "\r\n", {""}, {"\r\n"}},
    };
    // Whole, and in reads of a few bytes: a CR LF, a byte order mark or a
    // quote split between two reads.
    for (const std::size_t piece : {std::string::npos, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        for (const auto& c : cases) {
            const Read read = ReadAll(c.file, piece);
            EXPECT_EQ(read.records, c.records) << c.file << ", reads of " << piece;
            EXPECT_EQ(read.lineBreaks, c.lineBreaks) << c.file << ", reads of " << piece;
            EXPECT_EQ(Rebuilt(read), c.file) << c.file << ", reads of " << piece;
        }
    }
}

TEST(Csv, ReadsRecordsEndedByACrAloneAsTheyCome) {
    // A file whose lines all end with a CR alone holds no LF: its records
    // come as each read brings them, not once the whole file is read.
    std::string file;
    for (int i = 0; i < 20000; ++i) file += "Kim,\"Seoul\"\r";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::size_t given = 0;
    CsvReader reader(fds[0], [&] {
        if (given == file.size()) {
            close(fds[1]);
            return;
        }
        const std::size_t size = std::min<std::size_t>(4096, file.size() - given);
        ASSERT_EQ(write(fds[1], file.data() + given, size), static_cast<ssize_t>(size));
        given += size;
    });
    std::string record, lineBreak;
    std::size_t records = 0;
    while (reader.Next(record, lineBreak)) {
        if (records++ == 0) {
            EXPECT_EQ(given, 4096U);  // the first came with the first read
        }
        ASSERT_EQ(record, "Kim,\"Seoul\"");
        ASSERT_EQ(lineBreak, "\r");
    }
    EXPECT_EQ(records, 20000U);
    close(fds[0]);
}

TEST(Csv, ReadsBackTheFieldsItWrites) {
    // A converted field's new value, written and read again, is the same
    // value, whatever line breaks it holds.
    for (const std::string value : {"a\rb", "\r", "a\r\nb", "\n\r", "x,\"y\""}) {
        for (const std::string lineBreak : {"\n", "\r\n", "\r"}) {
            std::string file;
            AppendCsvField(file, value, false);
            file += ",z" + lineBreak + "next" + lineBreak;
            const Read read = ReadAll(file);
            ASSERT_EQ(read.records.size(), 2U) << file;
            EXPECT_EQ(Values(read.records[0]), (std::vector<std::string>{value, "z"})) << file;
        }
    }
}

// Python's csv module reads generated files, with byte order marks, blank
// lines, CR LF, LF and CR alone, quotes and empty fields; CsvReader must find
// the same records and SplitCsvRecord the same fields.
TEST(Csv, ReadsAsPythonsCsvModuleDoes) {
    const std::string command = "python3 " VANTOK_CSV_PYTHON_RECORDS " 600";
    FILE* python = popen(command.c_str(), "r");
    ASSERT_NE(python, nullptr) << command;
    std::string stream;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, python)) > 0;) stream.append(buffer, got);
    ASSERT_EQ(pclose(python), 0) << command;

    std::size_t at = 0;
    const auto word = [&] {
        const std::size_t end = stream.find('\n', at);
        std::string w = stream.substr(at, end - at);
        at = end + 1;
        return w;
    };
    const auto bytes = [&](std::size_t length) {
        std::string b = stream.substr(at, length);
        at += length;
        return b;
    };
    std::size_t files = 0;
    while (at < stream.size()) {
        const std::string header = word();
        ASSERT_TRUE(header.starts_with("file ")) << header;
        const std::string file = bytes(std::stoul(header.substr(5)));
        std::vector<std::vector<std::string>> expected;
        for (std::string line; (line = word()) != "end";) {
            ASSERT_TRUE(line.starts_with("record ")) << line;
            expected.emplace_back();
            for (std::size_t n = std::stoul(line.substr(7)); n > 0; --n) {
                expected.back().push_back(bytes(std::stoul(word())));
            }
        }
        std::vector<std::vector<std::string>> found;
        const Read read = ReadAll(file);
        for (const std::string& record : read.records) {
            found.push_back(record.empty() ? std::vector<std::string>{} : Values(record));
        }
        EXPECT_EQ(found, expected) << file;
        EXPECT_EQ(Rebuilt(read), file) << file;
        ++files;
    }
    EXPECT_EQ(files, 600U);
}

TEST(Csv, AQuoteThatOpensNoFieldDoesNotJoinRecords) {
    // Only a quote at a field's start opens a quoted field; one inside an
    // unquoted field, or after a closing quote, is a byte of that field, and
    // the line break after it ends the record.
    const struct {
        std::string file;
        std::vector<std::string> records;
    } cases[] = {
        {"5\" pipe,x\nnext,y\n", {"5\" pipe,x", "next,y"}},
        {"ab\"cd,x\r\nnext,y\r\n", {"ab\"cd,x", "next,y"}},
        {"\"x\"y\",z\nnext,y\n", {"\"x\"y\",z", "next,y"}},
        {"a,\"one \"\"\nand two\",b\nnext\n", {"a,\"one \"\"\nand two\",b", "next"}},
        {"\"unclosed,x\nmore\n", {"\"unclosed,x\nmore"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadAll(c.file).records, c.records) << c.file;
}

}  // namespace
