/*
 * Parses column lists and maps them to zero-based field indices. AddColumnList expands a comma
 * list and its numeric ranges into single entries. ColumnsProblem rejects entries that cannot work
 * with or without a header. ResolveColumns turns numbers and header names into indices, sorted by
 * position with repeats removed.
 */
#include "column_list.hpp"

#include <algorithm>
#include <charconv>

#include "csv.hpp"

namespace {

bool Digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A column number from 1, or nothing when `text` is not one.
std::optional<std::size_t> ColumnNumber(std::string_view text) {
    std::size_t number = 0;
    // Unlike Digits, this fails on overflow (std::errc::result_out_of_range). "0" is returned as 0
    // and is left for callers to reject.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return number;
}

}  // namespace

std::string ColumnCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " column" : " columns");
}

std::optional<std::string> AddColumnList(std::string_view list, std::vector<std::string>& columns) {
    for (std::size_t at = 0;;) {
        // An empty item comes from an empty list, a leading or trailing comma, or two commas
        // together.
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string item(list.substr(at, comma - at));
        if (item.empty()) return "an empty item in the column list '" + std::string(list) + "'";
        const std::size_t dash = item.find('-');
        const std::string_view from = std::string_view(item).substr(0, dash);
        const std::string_view to = dash == std::string::npos ? "" : std::string_view(item).substr(dash + 1);
        // Only digits on both sides of the dash make a range. "3" has an empty right side, and
        // "a-b" or "2-" has a non-digit side, so these are kept as they are, to be checked or
        // looked up as names later.
        if (Digits(from) && Digits(to)) {
            const auto first = ColumnNumber(from);
            const auto last = ColumnNumber(to);
            if (!first || !last) return "column range '" + item + "' is too large";
            if (*first == 0) return "column numbers start at 1, in the range '" + item + "'";
            if (*first > *last) {
                return "column range '" + item + "' runs backwards; write it " + std::string(to) + "-" +
                       std::string(from);
            }
            // A range covers last - first + 1 columns, so it can have at most WidestColumnRange of
            // them; "2-4" adds "2", "3" and "4".
            if (*last - *first >= WidestColumnRange) {
                return "column range '" + item + "' spans more than " + std::to_string(WidestColumnRange) + " columns";
            }
            for (std::size_t column = *first; column <= *last; ++column) columns.push_back(std::to_string(column));
        } else {
            columns.push_back(item);
        }
        if (comma == list.size()) return std::nullopt;
        at = comma + 1;
    }
}

std::optional<std::string> ColumnsProblem(const std::vector<std::string>& columns, bool header) {
    for (const std::string& column : columns) {
        const auto number = ColumnNumber(column);
        // A std::optional compares equal to 0 only when it holds 0, so names pass this test.
        if (number == 0) return "column numbers start at 1";
        if (Digits(column) && !number) return "column number '" + column + "' is too large";
        // With no header, an empty entry gets this message before the empty-name one.
        if (!number && !header) return "column '" + column + "': with --no-header, columns are given by number";
        if (column.empty()) return "an empty column name";
    }
    return std::nullopt;
}

std::variant<std::vector<ChosenColumn>, std::string> ResolveColumns(const std::vector<std::string>& columns,
                                                                     const std::vector<std::string>& inFile,
                                                                     std::optional<std::string_view> header,
                                                                     char delimiter) {
    std::vector<ChosenColumn> chosen;
    const std::vector<CsvField> fields = header ? SplitCsvRecord(*header, delimiter) : std::vector<CsvField>();
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const std::string& column = columns[k];
        if (Digits(column)) {
            // Column 1 is index 0. Without a header no width is known, so any number is accepted.
            const std::size_t index = std::stoul(column) - 1;
            if (header && index >= fields.size()) {
                return "no column " + column + ": the header has " + ColumnCount(fields.size());
            }
            chosen.push_back({index, column});
            continue;
        }
        // When inFile is given, its k-th entry is the name looked up for columns[k], while the
        // messages quote columns[k].
        const std::string& name = inFile.empty() ? column : inFile[k];
        std::vector<std::size_t> found;
        // Without a header there are no fields, so every name ends in the not-found message.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (CsvFieldValue(*header, fields[i]) == name) found.push_back(i);
        }
        if (found.empty()) return "no column named '" + column + "' in the header";
        if (found.size() > 1) {
            std::string numbers;
            for (std::size_t i : found) numbers += (numbers.empty() ? "" : ", ") + std::to_string(i + 1);
            return "the header names more than one column '" + column + "' (columns " + numbers +
                   "); give the one meant by its number";
        }
        chosen.push_back({found.front(), column});
    }
    const auto byIndex = [](const ChosenColumn& a, const ChosenColumn& b) { return a.index < b.index; };
    const auto sameIndex = [](const ChosenColumn& a, const ChosenColumn& b) { return a.index == b.index; };
    // The result is in file order. Stable sorting keeps equal indices in request order, so unique
    // keeps the first request's label. For example, "3", then a name found at column 1, then "3"
    // give indices 2, 0 and 2, and the result is 0 then 2.
    std::stable_sort(chosen.begin(), chosen.end(), byIndex);
    chosen.erase(std::unique(chosen.begin(), chosen.end(), sameIndex), chosen.end());
    return chosen;
}
