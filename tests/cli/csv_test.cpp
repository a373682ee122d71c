// The tool's CSV reading against RFC 4180's cases: fields split where the
// grammar says, values unquoted, and records read whole with their line
// breaks, so that a file can be written back byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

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
        {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendCsvField(out, c.value, c.quote);
        EXPECT_EQ(out, c.field) << c.value;
    }
}

// The records CsvReader reads from `file`, with their line breaks.
struct Read {
    std::vector<std::string> records, lineBreaks;
};

Read ReadAll(const std::string& file) {
    int fds[2];
    Read read;
    if (pipe(fds) != 0) return read;
    if (write(fds[1], file.data(), file.size()) != static_cast<ssize_t>(file.size())) ADD_FAILURE() << "short write";
    close(fds[1]);
    CsvReader reader(fds[0], [] {});
    std::string record, lineBreak;
    while (reader.Next(record, lineBreak)) {
        read.records.push_back(record);
        read.lineBreaks.push_back(lineBreak);
    }
    close(fds[0]);
    return read;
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
    std::string rebuilt;
    for (std::size_t i = 0; i < read.records.size(); ++i) rebuilt += read.records[i] + read.lineBreaks[i];
    EXPECT_EQ(rebuilt, file);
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
