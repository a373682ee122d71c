// The column language of --column and --columns (cli/column_list.hpp): lists
// of numbers, ranges and names read into columns, the columns given checked,
// and columns found in a header, with each error's exact message.
#include "column_list.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

using Columns = std::vector<std::string>;

// Each case appends to a vector that already holds "before", so the test shows that AddColumnList
// adds the list's columns after those already there. Ranges expand to one entry per number, while
// anything that is not two numbers joined by a dash is kept whole as a name.
TEST(ColumnList, ReadsNumbersRangesAndNames) {
    const struct {
        std::string list;
        Columns columns;  // what the list adds
        // The exact message AddColumnList returns, or nullopt when it accepts the list.
        std::optional<std::string> error;
    } cases[] = {
        {"2", {"2"}, std::nullopt},
        {"1,3-4,name", {"1", "3", "4", "name"}, std::nullopt},
        {"5-5", {"5"}, std::nullopt},
        {"a-b", {"a-b"}, std::nullopt},  // not two numbers: a name with a dash
        {"3-", {"3-"}, std::nullopt},
        {"이름,2", {"이름", "2"}, std::nullopt},
        {"1,,2", {}, "an empty item in the column list '1,,2'"},
        {"1,", {}, "an empty item in the column list '1,'"},
        {"", {}, "an empty item in the column list ''"},
        {"0-2", {}, "column numbers start at 1, in the range '0-2'"},
        {"4-3", {}, "column range '4-3' runs backwards; write it 3-4"},
        {"1-99999999999999999999", {}, "column range '1-99999999999999999999' is too large"},
        {"1-70000", {}, "column range '1-70000' spans more than 65536 columns"},
        {"1-65536", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // On an error only the message is compared; the columns are not checked.
        Columns columns{"before"};
        const std::optional<std::string> error = AddColumnList(c.list, columns);
        EXPECT_EQ(error, c.error);
        if (c.error) continue;
        // The widest range allowed gives 65536 entries after "before", 65537 in all, too many to
        // list in the table, so only the count and the last entry are checked.
        if (c.list == "1-65536") {
            ASSERT_EQ(columns.size(), 65537u);
            EXPECT_EQ(columns.back(), "65536");
            continue;
        }
        Columns expected{"before"};
        expected.insert(expected.end(), c.columns.begin(), c.columns.end());
        EXPECT_EQ(columns, expected);
    }
}

// ColumnsProblem returns nullopt when the columns are fine. Names are allowed only with a header,
// and "00" fails like "0", so zero is judged by its value and not by its text.
TEST(ColumnList, ChecksTheColumnsGiven) {
    const struct {
        Columns columns;
        bool header;
        std::optional<std::string> problem;
    } cases[] = {
        {{"1", "name"}, true, std::nullopt},
        {{"1", "2"}, false, std::nullopt},
        {{"0"}, true, "column numbers start at 1"},
        {{"2", "00"}, true, "column numbers start at 1"},
        {{"99999999999999999999"}, true, "column number '99999999999999999999' is too large"},
        {{"1", "name"}, false, "column 'name': with --no-header, columns are given by number"},
        {{""}, true, "an empty column name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.columns) + (c.header ? " with a header" : " without"));
        EXPECT_EQ(ColumnsProblem(c.columns, c.header), c.problem);
    }
}

TEST(ColumnList, FindsTheColumnsInTheHeader) {
    using Chosen = std::vector<std::pair<std::size_t, std::string>>;  // index, label
    const struct {
        Columns columns;
        // Only the CP949 case fills this, with the name's bytes in that encoding. The header is
        // matched on those bytes, while the label stays the name as given.
        Columns inFile;
        // nullopt stands for a file without a header line, where numbers alone resolve.
        std::optional<std::string> header;
        char delimiter;
        // Either the columns chosen, as index and label pairs, or the exact error message.
        std::variant<Chosen, std::string> expected;
    } cases[] = {
        {{"name", "1"}, {}, "id,name,city", ',', Chosen{{0, "1"}, {1, "name"}}},
        // Each column once, in the record's order.
        {{"3", "city", "2-x"}, {}, "id,name,city,2-x", ',', Chosen{{2, "3"}, {3, "2-x"}}},
        {{"a b"}, {}, "x;\"a b\";y", ';', Chosen{{1, "a b"}}},                          // a quoted name
        // Matched in the file's encoding (CP949 here).
        {{"이름"}, {"\xC0\xCC\xB8\xA7"}, "id,\xC0\xCC\xB8\xA7", ',', Chosen{{1, "이름"}}},
        {{"7", "2"}, {}, std::nullopt, ',', Chosen{{1, "2"}, {6, "7"}}},                // no header: numbers alone
        {{"4"}, {}, "id,name,city", ',', std::string("no column 4: the header has 3 columns")},
        {{"2"}, {}, "id", ',', std::string("no column 2: the header has 1 column")},
        {{"nosuch"}, {}, "id,name", ',', std::string("no column named 'nosuch' in the header")},
        {{"name"}, {}, "id,name;x", ';', std::string("no column named 'name' in the header")},
        {{"name"},
         {},
         "name,id,name,name",
         ',',
         std::string("the header names more than one column 'name' (columns 1, 3, 4); "
                     "give the one meant by its number")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.columns) + " in " + c.header.value_or("no header"));
        const auto resolved = ResolveColumns(c.columns, c.inFile, c.header, c.delimiter);
        // An expected message requires ResolveColumns to fail with that same text.
        if (const auto* message = std::get_if<std::string>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<std::string>(resolved));
            EXPECT_EQ(std::get<std::string>(resolved), *message);
            continue;
        }
        // If ResolveColumns failed here, its message is printed with the failure.
        ASSERT_TRUE(std::holds_alternative<std::vector<ChosenColumn>>(resolved)) << std::get<std::string>(resolved);
        Chosen chosen;
        // ChosenColumn values are turned into index and label pairs to compare with the table. For
        // {"name", "1"} on "id,name,city", the pairs are {0, "1"} then {1, "name"}, in the
        // record's order and not the order given.
        for (const ChosenColumn& column : std::get<std::vector<ChosenColumn>>(resolved)) {
            chosen.emplace_back(column.index, column.label);
        }
        EXPECT_EQ(chosen, std::get<Chosen>(c.expected));
    }
}

}  // namespace
