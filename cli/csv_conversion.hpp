// The conversion of the chosen columns of CSV records: each record is kept
// until its batch is converted, the values of its chosen fields converted
// together with those of the batch's other records, and written back with
// every other byte as it was read. A field that fails keeps its original
// value; a record too short for a column is written back whole.
#ifndef VANTOK_CLI_CSV_CONVERSION_HPP
#define VANTOK_CLI_CSV_CONVERSION_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "column_list.hpp"
#include "conversion_context.hpp"
#include "csv.hpp"
#include "record_cipher.hpp"

class CsvConversion {
public:
    explicit CsvConversion(ConversionContext& context) : c_(context) {}

    // Converts all that can be read from `fd`; `name` is empty for standard
    // input. A read error or invalid input is thrown, once the records
    // before it are written.
    void Input(int fd, const std::string& name);

private:
    // The columns to convert, by the header's names (none without a
    // header); or nothing, reported, when a column is not in the header or
    // its name stands there twice.
    std::optional<std::vector<ChosenColumn>> Resolve(std::optional<std::string_view> header, const std::string& name);
    // Keeps the record just read, and the values of its fields to convert,
    // until its batch is converted.
    void GatherCsvRecord(std::string_view record, std::string_view lineBreak, std::size_t number,
                         std::span<const ChosenColumn> columns);
    // Converts the fields gathered so far and writes their records in
    // order, each as it would be converted alone; a strict run stops at
    // the first record that fails.
    void RunCsvBatch(std::span<const ChosenColumn> columns, const std::string& name);
    // Why the batch's field i keeps its original value, if it does; called
    // for each field in order. `failure` is the next of the batch's
    // failures, and the results before `checked` passed the result check.
    using FailureList = std::vector<std::pair<std::size_t, vantok::text::Failure>>;
    std::optional<std::string> CsvFieldProblem(std::size_t i, FailureList::iterator& failure, std::size_t& checked);
    std::string_view BatchResult(std::size_t i) const {
        const std::size_t from = results_.offsets[i];
        return std::string_view(results_.bytes).substr(from, results_.offsets[i + 1] - from);
    }
    struct CsvPlace;
    // Writes a record of the batch with its converted fields in place.
    void WriteCsvRecord(const CsvPlace& place, std::span<const ChosenColumn> columns);
    void ClearCsvBatch();

    ConversionContext& c_;
    std::string record_;
    // The values of the fields gathered, as views; those that may hold a
    // zero byte, a LF or a CR, by index; and their results.
    std::vector<std::string_view> views_;
    std::vector<std::size_t> suspects_;
    vantok::text::RecordCipher::BatchResults results_;
    // CSV records read but not yet written: their bytes, each followed by
    // its line break, and where each stands in them; the fields to convert,
    // as many for each record with them as there are columns; and the
    // values of quoted fields, without their quotes.
    struct CsvPlace {
        std::size_t begin;      // in csvText_
        std::size_t size;       // without the line break; 0 for a blank line
        std::size_t lineBreak;  // the line break's size, after the record
        std::size_t number;
        std::size_t fields;     // how many the record has
        std::size_t first;      // its first field in csvFields_, when it has all columns
    };
    struct CsvValue {
        CsvField field;      // in its record
        std::size_t begin;   // the value: in csvText_ unquoted, else in csvValues_
        std::size_t end;
    };
    std::string csvText_;
    std::vector<CsvPlace> csvRecords_;
    std::vector<CsvValue> csvFields_;
    std::string csvValues_;
    std::size_t csvMalformed_ = 0;  // fields whose quotes are malformed
    std::vector<CsvField> split_;
    std::vector<std::uint8_t> csvKept_;  // by field: whether it keeps its value
    std::string csvOut_;
};

#endif  // VANTOK_CLI_CSV_CONVERSION_HPP
