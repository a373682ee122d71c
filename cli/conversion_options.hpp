// What a run of `vantok encrypt` or `vantok decrypt` converts, and how it
// takes a record that fails.
#ifndef VANTOK_CLI_CONVERSION_OPTIONS_HPP
#define VANTOK_CLI_CONVERSION_OPTIONS_HPP

#include <cstddef>
#include <string>
#include <vector>

enum class RecordMode {
    Lines,  // a record per line; CR LF ends a line as LF does
    Null,   // records end with a zero byte
    Csv,    // the chosen columns of CSV records
};

struct ConversionOptions {
    RecordMode mode = RecordMode::Lines;
    std::vector<std::string> columns;  // CSV: names or 1-based numbers
    // CSV: the same in the file's encoding, when that is not the locale's.
    std::vector<std::string> columnsInFile;
    bool header = true;                // CSV: the first record names the columns
    char delimiter = ',';              // CSV: what separates fields
    bool utf8 = true;                  // CSV: the files are in UTF-8, which a byte order mark may start
    bool strict = false;               // stop at the first failure
    bool keepFailed = false;           // a failed line or record is written as it was read
    // CSV: the most records converted together (their chosen fields in one
    // batch); each is written once its batch is converted.
    std::size_t csvBatchRecords = 2048;
};

#endif  // VANTOK_CLI_CONVERSION_OPTIONS_HPP
