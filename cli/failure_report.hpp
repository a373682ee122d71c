// How a conversion run reports what goes wrong, on standard error, and
// what it keeps of it: whether a record or an input failed, and whether
// the run stopped (a strict run at its first failure, or on input that is
// not valid text, or memory run out). Also what a failed record is written
// as: the failure marker, or with --keep-failed the record as it was read.
#ifndef VANTOK_CLI_FAILURE_REPORT_HPP
#define VANTOK_CLI_FAILURE_REPORT_HPP

#include <string>
#include <string_view>

#include "conversion_options.hpp"
#include "record_cipher.hpp"

class FailureReport {
public:
    explicit FailureReport(const ConversionOptions& options)
        : keepFailed_(options.keepFailed), lines_(options.mode == RecordMode::Lines), strict_(options.strict) {}

    // A record that failed, at `where` (Where's wording).
    void Record(const std::string& where, const std::string& message);
    // An input that could not be opened, or whose columns are not there.
    void Unopened(const std::string& name, const std::string& why);
    // An input whose reading failed; `name` is empty for standard input.
    void Unreadable(const std::string& name, const std::string& why);
    // Bytes that are not valid text in the file's encoding: the run stops.
    void Invalid(const std::string& name, const std::string& problem);
    // The run stops at `where`, where memory ran out.
    void OutOfMemory(const std::string& where);
    // A --column that names no single column of a CSV header.
    void ColumnsUnresolved(const std::string& name, const std::string& message);

    // What a failed line or record is written as: the failure marker, or,
    // with keepFailed, the record as it was read.
    std::string_view FailedText(std::string_view record) const;
    // A record's failure as the tool words it: the text cipher's message,
    // with the option that lets a text hold line breaks where it needs one.
    static std::string Why(const vantok::text::Failure& failure);
    // "name: position", or the position alone for standard input's records.
    static std::string Where(const std::string& name, const std::string& position);

    bool Stopped() const { return stopped_; }
    bool RecordFailed() const { return recordFailed_; }
    bool InputFailed() const { return inputFailed_; }
    bool ColumnsUnresolved() const { return columnsUnresolved_; }
    bool InputInvalid() const { return inputInvalid_; }

private:
    bool keepFailed_;
    bool lines_;
    bool strict_;
    bool recordFailed_ = false;
    bool inputFailed_ = false;
    bool stopped_ = false;
    bool columnsUnresolved_ = false;
    bool inputInvalid_ = false;
};

#endif  // VANTOK_CLI_FAILURE_REPORT_HPP
