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

TEST(Csv, ReadsWholeRecordsAndTheirLineBreaks) {
    const std::string file =
        "name,note\r\n"
        "\"Kim\",\"two\r\nlines\"\r\n"
        "Lee,\"a \"\"quoted\"\" word\"\n"
        "last,without a line break";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], file.data(), file.size()), static_cast<ssize_t>(file.size()));
    close(fds[1]);
    CsvReader reader(fds[0], [] {});
    std::vector<std::string> records, lineBreaks;
    std::string record, lineBreak, rebuilt;
    while (reader.Next(record, lineBreak)) {
        records.push_back(record);
        lineBreaks.push_back(lineBreak);
        rebuilt += record + lineBreak;
    }
    close(fds[0]);
    EXPECT_EQ(records, (std::vector<std::string>{"name,note", "\"Kim\",\"two\r\nlines\"",
                                                 "Lee,\"a \"\"quoted\"\" word\"", "last,without a line break"}));
    EXPECT_EQ(lineBreaks, (std::vector<std::string>{"\r\n", "\r\n", "\n", ""}));
    EXPECT_EQ(rebuilt, file);
}

}  // namespace
