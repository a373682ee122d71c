// One run of `vantok encrypt` or `vantok decrypt`: reads records (lines,
// zero-terminated records, or the chosen columns of CSV files), converts
// each with the text cipher's RecordCipher and writes the results. A record that fails is
// reported on standard error with where it stands and the others are still
// converted, unless the run is strict. Lines and CSV records are converted
// by LineConversion and CsvConversion, over one FailureReport.
#ifndef VANTOK_CLI_CONVERSION_HPP
#define VANTOK_CLI_CONVERSION_HPP

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cipher_jobs.hpp"
#include "conversion_context.hpp"
#include "conversion_options.hpp"
#include "csv_conversion.hpp"
#include "failure_report.hpp"
#include "input_check.hpp"
#include "line_conversion.hpp"
#include "output.hpp"
#include "progress.hpp"
#include "record_cipher.hpp"

class Conversion {
public:
    // `progress` counts the records as they are converted.
    Conversion(vantok::text::RecordCipher& cipher, Output& output, ConversionOptions options, Progress& progress);
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    // Checks each input that is not a regular file against the file's
    // encoding as it is read (a regular file is checked whole beforehand,
    // with InputCheck::CheckFile). An invalid byte stops the run, before
    // the results of the piece holding it are written.
    void CheckInputs(InputCheck* check) { context_.check = check; }
    // Checks each deciphered result against the files' `encoding`: where
    // the cipher's character set is the same set, results are written as
    // they are, not converted, and this tells a wrong key's bytes from text.
    void CheckResults(const std::string& encoding) { context_.resultCheck.emplace(encoding); }
    // Converts each batch of records in `jobs` parts side by side, on
    // ciphers that `make` makes like the run's own (CipherJobs).
    void UseJobs(std::size_t jobs, const std::function<std::unique_ptr<vantok::text::RecordCipher>()>& make) {
        jobs_.UseJobs(jobs, make);
    }

    // Converts a text given on the command line, the `number`th of them.
    void Text(std::string_view text, std::size_t number) { lines_.Text(text, number); }
    // Converts all that can be read from `fd`. `name` is the input's name in
    // messages; empty for standard input.
    void Input(int fd, const std::string& name);
    // An input that could not be opened.
    void Unopened(const std::string& name, const std::string& why) { report_.Unopened(name, why); }

    // Whether to go on: false once the output has failed, memory ran out, or
    // a strict run met a failure.
    bool GoingOn() const { return context_.GoingOn(); }
    // Whether any record or input failed.
    bool Failed() const { return report_.RecordFailed() || report_.InputFailed() || report_.Stopped(); }
    // Whether every input was read whole and the run came to its end.
    bool Complete() const { return !report_.InputFailed() && !report_.Stopped() && !context_.output.Failed(); }
    // Whether a --column named no single column of a CSV header (none, or
    // more than one): the command line, not the records, is at fault.
    bool ColumnsUnresolved() const { return report_.ColumnsUnresolved(); }
    // Whether an input was not valid text in the file's encoding.
    bool InputInvalid() const { return report_.InputInvalid(); }

private:
    const ConversionOptions options_;
    FailureReport report_;
    CipherJobs jobs_;
    ConversionContext context_;
    LineConversion lines_;
    CsvConversion csv_;
};

#endif  // VANTOK_CLI_CONVERSION_HPP
