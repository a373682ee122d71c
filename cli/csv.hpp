// CSV as RFC 4180 describes it: records of comma-separated fields, fields
// quoted with '"' when they hold commas, quotes (doubled) or line breaks,
// records ending with CR LF or LF. A record is kept as the bytes it has in
// the file, with each field's place in them, so that everything but the
// fields being converted can be written back byte for byte.
#ifndef VANTOK_CLI_CSV_HPP
#define VANTOK_CLI_CSV_HPP

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "record_reader.hpp"

struct CsvField {
    std::size_t begin;  // the field's bytes in the record, quotes included
    std::size_t end;
    bool quoted;
    bool wellFormed;  // false for an unclosed quote or bytes after a closing quote
};

// Splits a record (without its line break) into its fields. An empty record
// has one empty field.
std::vector<CsvField> SplitCsvRecord(std::string_view record);

// The field's value: without its quotes, with doubled quotes made single.
std::string CsvFieldValue(std::string_view record, const CsvField& field);

// Appends `value` as a field: quoted when `quote` is set or the value holds
// a comma, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view value, bool quote);

// Reads whole records: a line break inside a quoted field belongs to the
// field, not to the end of the record.
class CsvReader {
public:
    CsvReader(int fd, std::function<void()> beforeRead);

    // Reads the next record into `record`, without the line break that ends
    // it, which goes into `lineBreak` ("\r\n", "\n", or "" when the input
    // ends without one). Returns false at the end of the input. Throws like
    // RecordReader::Next.
    bool Next(std::string& record, std::string& lineBreak);

private:
    RecordReader lines_;
    std::string line_;
};

#endif  // VANTOK_CLI_CSV_HPP
