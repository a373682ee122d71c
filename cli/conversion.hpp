// One run of `vantok encrypt` or `vantok decrypt`: reads records (lines,
// zero-terminated records, or the chosen columns of CSV files), converts
// each with the text cipher's RecordCipher and writes the results. A record that fails is
// reported on standard error with where it stands and the others are still
// converted, unless the run is strict.
#ifndef VANTOK_CLI_CONVERSION_HPP
#define VANTOK_CLI_CONVERSION_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "csv.hpp"
#include "input_check.hpp"
#include "output.hpp"
#include "progress.hpp"
#include "record_cipher.hpp"
#include "text_check.hpp"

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

class Conversion {
public:
    // `progress` counts the records as they are converted.
    Conversion(vantok::text::RecordCipher& cipher, Output& output, ConversionOptions options, Progress& progress);

    // Checks each input that is not a regular file against the file's
    // encoding as it is read (a regular file is checked whole beforehand,
    // with InputCheck::CheckFile). An invalid byte stops the run, before
    // the results of the piece holding it are written.
    void CheckInputs(InputCheck* check) { check_ = check; }
    // Checks each deciphered result against the files' `encoding`: where
    // the cipher's character set is the same set, results are written as
    // they are, not converted, and this tells a wrong key's bytes from text.
    void CheckResults(const std::string& encoding) { resultCheck_.emplace(encoding); }

    // Converts a text given on the command line, the `number`th of them.
    void Text(std::string_view text, std::size_t number);
    // Converts all that can be read from `fd`. `name` is the input's name in
    // messages; empty for standard input.
    void Input(int fd, const std::string& name);
    // An input that could not be opened.
    void Unopened(const std::string& name, const std::string& why);

    // Whether to go on: false once the output has failed, memory ran out, or
    // a strict run met a failure.
    bool GoingOn() const { return !stopped_ && !output_.Failed(); }
    // Whether any record or input failed.
    bool Failed() const { return recordFailed_ || inputFailed_ || stopped_; }
    // Whether every input was read whole and the run came to its end.
    bool Complete() const { return !inputFailed_ && !stopped_ && !output_.Failed(); }
    // Whether a --column named no single column of a CSV header (none, or
    // more than one): the command line, not the records, is at fault.
    bool ColumnsUnresolved() const { return columnsUnresolved_; }
    // Whether an input was not valid text in the file's encoding.
    bool InputInvalid() const { return inputInvalid_; }

private:
    // Has `reader` check what it reads of `fd`, unless a regular file.
    template <typename Reader>
    void CheckAsRead(int fd, Reader& reader);
    void Lines(int fd, const std::string& name);
    void ClearBatch() {
        views_.clear();
        crlf_.clear();
        suspects_.clear();
    }
    // Where the batch's record i stands, in messages.
    std::string BatchWhere(const std::string& name, std::size_t i) const;
    // Converts and writes the records gathered so far.
    void RunBatch(const std::string& name);
    // Writes the batch's results, none of which failed, with their line
    // ends.
    void WriteResults();
    // Encrypts them straight into the output, each result in its place
    // between the line ends.
    void EncryptInPlace(const std::string& name);
    void Csv(int fd, const std::string& name);
    // Converts `text` and writes its result, or reports the failure at
    // `where` and writes the failure marker. Returns whether it converted.
    bool Record(std::string_view text, const std::string& where);
    struct Column {
        std::size_t index;  // from 0
        std::string label;  // as the user named it
    };
    // Keeps the record just read, and the values of its fields to convert,
    // until its batch is converted.
    void GatherCsvRecord(std::string_view record, std::string_view lineBreak, std::size_t number,
                         std::span<const Column> columns);
    // Converts the fields gathered so far and writes their records in
    // order, each as it would be converted alone; a strict run stops at
    // the first record that fails.
    void RunCsvBatch(std::span<const Column> columns, const std::string& name);
    // Why the batch's field i keeps its original value, if it does; called
    // for each field in order. `failure` is the next of the batch's
    // failures, and the results before `checked` passed the result check.
    using FailureList = std::vector<std::pair<std::size_t, vantok::text::Failure>>;
    std::optional<std::string> CsvFieldProblem(std::size_t i, FailureList::iterator& failure, std::size_t& checked);
    std::string_view BatchResult(std::size_t i) const {
        return std::string_view(results_.bytes).substr(results_.offsets[i], results_.offsets[i + 1] - results_.offsets[i]);
    }
    struct CsvPlace;
    // Writes a record of the batch with its converted fields in place.
    void WriteCsvRecord(const CsvPlace& place, std::span<const Column> columns);
    void ClearCsvBatch();
    // The columns to convert, by the header's names; or nothing, reported,
    // when a column is not in the header or its name stands there twice.
    std::optional<std::vector<Column>> ResolveColumns(std::string_view header, const std::string& name);
    std::nullopt_t ColumnError(const std::string& name, const std::string& message);
    // "1 column", "2 columns".
    static std::string Columns(std::size_t count);
    void ReportFailure(const std::string& where, const std::string& message);
    // Stops the run at bytes that are not valid text in the file's encoding.
    void ReportInvalid(const std::string& name, const std::string& problem);
    // What a failed line or record is written as: the failure marker, or,
    // with keepFailed, the record as it was read.
    std::string_view FailedText(std::string_view record) const;
    void PutFailed(std::string_view record) { output_.Write(FailedText(record)); }
    // Why a deciphered `result` cannot be written, if it cannot.
    std::optional<std::string> ResultProblem(std::string_view result);
    // A record's failure as the tool words it: the text cipher's message,
    // with the option that lets a text hold line breaks where it needs one.
    static std::string Why(const vantok::text::Failure& failure);
    static std::string Where(const std::string& name, const std::string& position);

    vantok::text::RecordCipher& cipher_;
    Output& output_;
    ConversionOptions options_;
    Progress& progress_;
    InputCheck* check_ = nullptr;
    std::optional<TextCheck> resultCheck_;
    std::string result_;
    std::string record_;
    // Records read but not yet converted: their texts, whether their line
    // ended in CR LF, the number of the first, and those that may hold a
    // zero byte, a LF or a CR, by index. For CSV, views_ and suspects_ hold
    // the values of the fields gathered instead.
    std::vector<std::string_view> views_;
    std::vector<std::uint8_t> crlf_;
    std::size_t firstNumber_ = 0;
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
    // Each encrypted record's size in the output and its place there.
    std::vector<std::size_t> sizes_;
    std::vector<char*> places_;
    bool recordFailed_ = false;
    bool inputFailed_ = false;
    bool stopped_ = false;
    bool columnsUnresolved_ = false;
    bool inputInvalid_ = false;
};

#endif  // VANTOK_CLI_CONVERSION_HPP
