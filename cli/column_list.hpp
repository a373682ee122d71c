// The columns of a CSV file to convert, as the command line names them:
// --column takes one, by its name in the header or its number from 1;
// --columns takes a comma-separated list of numbers, ranges and names
// (1,3-4,name), as csvkit's -c does. Names are matched against the header
// of each file read.
#ifndef VANTOK_CLI_COLUMN_LIST_HPP
#define VANTOK_CLI_COLUMN_LIST_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The widest range --columns takes: a range is converted column by column,
// and a wider one names columns no file has.
inline constexpr std::size_t WidestColumnRange = 65536;

// Adds the columns of a --columns list to `columns`, each number of a range
// on its own. Returns what is wrong with the list, if anything.
std::optional<std::string> AddColumnList(std::string_view list, std::vector<std::string>& columns);

// What is wrong with the columns given, all of them, if anything: a number
// that is 0 or too large, an empty name, or a name where `header` is false
// and columns can only be numbers.
std::optional<std::string> ColumnsProblem(const std::vector<std::string>& columns, bool header);

// A column chosen for conversion.
struct ChosenColumn {
    std::size_t index;  // from 0
    std::string label;  // as the user named it
};

// The columns to convert, found in the record `header` (fields separated by
// `delimiter`; none when the file has no header, and the columns are
// numbers), in the order they stand in a record, each once. `inFile` holds
// the same names in the file's encoding, or is empty when that is the
// command line's. A name the header does not hold, or holds twice, and a
// number past its last column are an error message.
std::variant<std::vector<ChosenColumn>, std::string> ResolveColumns(const std::vector<std::string>& columns,
                                                                     const std::vector<std::string>& inFile,
                                                                     std::optional<std::string_view> header,
                                                                     char delimiter);

// "1 column", "2 columns".
std::string ColumnCount(std::size_t count);

#endif  // VANTOK_CLI_COLUMN_LIST_HPP
