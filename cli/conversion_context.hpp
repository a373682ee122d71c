// What the conversion of lines and of CSV records share: the cipher, where
// results go, the failure report, and the checks of what is read and of
// deciphered results.
#ifndef VANTOK_CLI_CONVERSION_CONTEXT_HPP
#define VANTOK_CLI_CONVERSION_CONTEXT_HPP

#include <optional>
#include <string>
#include <string_view>

#include "cipher_jobs.hpp"
#include "conversion_options.hpp"
#include "failure.hpp"
#include "failure_report.hpp"
#include "input_check.hpp"
#include "output.hpp"
#include "progress.hpp"
#include "record_cipher.hpp"
#include "text_check.hpp"

// Thrown before a read once a strict run has stopped: the input after the
// record that stopped it is never read, so nothing in it (bytes not valid
// in the file's encoding, a read error) is reported after the failure.
struct StoppedBeforeRead {};

struct ConversionContext {
    CipherJobs& cipher;
    Output& output;
    const ConversionOptions& options;
    Progress& progress;
    FailureReport& report;
    // Checks inputs that are not regular files as they are read.
    InputCheck* check = nullptr;
    // Checks deciphered results against the files' encoding.
    std::optional<TextCheck> resultCheck;

    // Whether to go on: false once the output has failed, memory ran out, or
    // a strict run met a failure.
    bool GoingOn() const { return !report.Stopped() && !output.Failed(); }

    // Why a deciphered `result` cannot be written, if it cannot.
    std::optional<std::string> ResultProblem(std::string_view result) {
        if (!resultCheck || !resultCheck->FirstInvalid(result)) return std::nullopt;
        return vantok::text::ResultNotIn(resultCheck->Encoding());
    }

    // Has `reader` check what it reads of `fd`, unless a regular file, which
    // was checked whole before the run. An invalid byte throws InvalidInput.
    template <typename Reader>
    void CheckAsRead(int fd, Reader& reader) {
        if (check == nullptr || IsRegularFile(fd)) return;
        check->Start();
        reader.OnRead([this](std::string_view piece) {
            if (auto problem = check->CheckNext(piece)) throw InvalidInput(*problem);
        });
    }
};

#endif  // VANTOK_CLI_CONVERSION_CONTEXT_HPP
