#include "run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "charset_converter.hpp"
#include "conversion.hpp"
#include "csv_delimiter.hpp"
#include "input_check.hpp"
#include "locale_charset.hpp"
#include "output.hpp"
#include "output_target.hpp"
#include "processors.hpp"
#include "progress.hpp"
#include "record_cipher.hpp"
#include "text_check.hpp"
#include "usage.hpp"

namespace {

// Writes the results a strict run kept back to `stream`.
bool CopySpool(int spool, int stream) {
    Output out(stream);
    char buffer[64 * 1024];
    lseek(spool, 0, SEEK_SET);
    for (ssize_t got; (got = read(spool, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            std::cerr << "vantok: cannot read back the results: " << std::strerror(errno) << '\n';
            return false;
        }
        out.Write(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    if (out.Flush()) return true;
    std::cerr << "vantok: cannot write the output: " << out.Error() << '\n';
    return false;
}

// Whether reading `in` would read what is written to `out`: they are the
// same regular file and it already holds bytes past the reading position
// (standard output appends to the input, say), so the run would read its
// own results back and never end.
bool ReadsOwnOutput(int in, int out) {
    struct stat input{}, output{};
    if (fstat(in, &input) != 0 || fstat(out, &output) != 0) return false;
    if (!S_ISREG(input.st_mode) || input.st_dev != output.st_dev || input.st_ino != output.st_ino) return false;
    return lseek(in, 0, SEEK_CUR) < output.st_size;
}

int OpenInput(const std::string& name) {
    if (name == "-") return STDIN_FILENO;
    return open(name.c_str(), O_RDONLY | O_CLOEXEC);
}

// The column names given on the command line, in the locale's encoding,
// in the files' `encoding` for matching the header. Throws
// std::runtime_error for a name the encoding cannot hold.
std::vector<std::string> ColumnsInFile(const std::vector<std::string>& columns, const std::string& locale,
                                       const std::string& encoding) {
    if (SameCharset(locale, encoding)) return {};
    CharsetConverter converter(encoding, locale);
    TextCheck inLocale(locale);
    std::vector<std::string> converted(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!converter.Convert(columns[i], converted[i])) continue;
        if (inLocale.FirstInvalid(columns[i])) {
            throw std::runtime_error("column '" + columns[i] + "' is not valid " + locale +
                                     ", the locale's character set");
        }
        throw std::runtime_error("column '" + columns[i] + "' cannot be written in " + encoding +
                                 ", the files' encoding");
    }
    return converted;
}

// Checks every input that is a regular file against the files' encoding,
// whole, before anything is written. Returns the exit status when one is
// not valid or changed while it was read, nothing when all passed; an input
// that cannot be opened or read is left to the run to report.
std::optional<int> CheckRegularInputs(const std::vector<std::string>& files, InputCheck& check) {
    for (const std::string& file : files) {
        // A FIFO is not opened twice: its writer would lose its reader.
        struct stat status{};
        if (file != "-" && (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))) continue;
        const int fd = OpenInput(file);
        if (fd < 0) continue;
        const std::string name = file == "-" ? "standard input" : file;
        std::optional<int> exitStatus;
        try {
            if (const auto problem = IsRegularFile(fd) ? check.CheckFile(fd) : std::nullopt) {
                std::cerr << "vantok: " << name << ": " << *problem << '\n';
                exitStatus = ExitUsage;
            }
        } catch (const InputChanged& e) {
            std::cerr << "vantok: " << name << " " << e.what() << '\n';
            exitStatus = ExitFailure;
        } catch (const std::system_error&) {
            // Reported when the run reads it.
        }
        if (fd != STDIN_FILENO) close(fd);
        if (exitStatus) return exitStatus;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> InputSize(const std::vector<std::string>& files) {
    std::uint64_t total = 0;
    struct stat status{};
    for (const std::string& file : files) {
        if (file == "-" || stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
        total += static_cast<std::uint64_t>(status.st_size);
    }
    if (files.empty()) return std::nullopt;
    return total;
}

int RunConversion(const ToolOptions& o) {
    ConversionOptions options = o.conversion;
    const std::string locale = LocaleCharset();
    const std::string encoding = o.encoding.value_or(locale);
    std::unique_ptr<vantok::text::RecordCipher> cipher;
    // A cipher for the run: one for its own thread, and one for each further
    // job (--jobs).
    std::string textCharset;
    const auto makeCipher = [&] {
        auto made = std::make_unique<vantok::text::RecordCipher>(o.direction, o.key, textCharset, o.charset,
                                                                 options.mode == RecordMode::Lines, o.step);
        if (!o.keys.empty()) made->ChooseAmongKeys(o.keys);
        return made;
    };
    // Inputs are checked against the files' encoding, unless the texts are
    // raw bytes and no encoding was named.
    std::optional<InputCheck> check;
    try {
        // Like the cipher's character set, the files' must keep ASCII as it
        // is: line breaks, zero bytes, quotes and delimiters are found in
        // the bytes as they are read.
        if (o.encoding) {
            try {
                CheckCipherCharset(encoding, "UTF-8");
            } catch (const CharsetWithZeroBytes& e) {
                throw std::runtime_error(std::string(e.what()) + "; convert such a file first, as with iconv -f " +
                                         encoding + " -t UTF-8 FILE > NEW");
            }
        }
        // Named alike, the two sets are one: texts pass as they are.
        textCharset = o.charset && SameCharset(*o.charset, encoding) ? *o.charset : encoding;
        cipher = makeCipher();
        if (options.mode == RecordMode::Csv) options.columnsInFile = ColumnsInFile(options.columns, locale, encoding);
        options.utf8 = SameCharset(encoding, "UTF-8");
        if (o.charset || o.encoding) {
            // In CSV files a CR alone ends a line too, as it ends a record.
            check.emplace(encoding, options.mode == RecordMode::Null ? '\0' : '\n', options.mode == RecordMode::Csv);
        }
        // Fields are split in the file's bytes: the delimiter must be a
        // character of its own in the file's encoding, where that is known.
        if (check && options.mode == RecordMode::Csv) {
            if (auto problem = DelimiterProblem(encoding, options.delimiter)) throw std::runtime_error(*problem);
        }
    } catch (const std::exception& e) {
        return UsageError(e.what());
    }
    const std::vector<std::string> inputs =
        o.files.empty() && o.texts.empty() ? std::vector<std::string>{"-"} : o.files;

    // Where results go: standard output (or another descriptor named as
    // the output, such as /dev/stdout), or the pending --output file. An
    // output that cannot be written or is refused is known before any input
    // is read: a usage error, as the command cannot run as it was given.
    std::optional<PendingFile> pending;
    int stream = STDOUT_FILENO;
    try {
        if (o.outputPath) {
            const OutputTarget target = ResolveOutputTarget(*o.outputPath);
            if (target.descriptor) stream = *target.descriptor;
            else pending.emplace(target);
        }
    } catch (const std::runtime_error& e) {
        std::cerr << "vantok: " << e.what() << '\n';
        return ExitUsage;
    }
    // What became of --output's FILE when the run does not replace it.
    const auto reportKept = [&] {
        if (pending && pending->Replaces()) std::cerr << pending->KeptMessage();
    };
    if (check) {
        if (const std::optional<int> status = CheckRegularInputs(inputs, *check)) {
            reportKept();
            return *status;
        }
    }

    // A strict run to a descriptor keeps its results in a temporary file
    // until it knows that nothing failed.
    int spool = -1;
    std::string spoolFolder;
    if (!pending && options.strict) {
        // In $TMPDIR, as temporary files go, else the system's folder.
        const char* tmpdir = std::getenv("TMPDIR");
        spoolFolder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : P_tmpdir;
        spool = open(spoolFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (spool < 0) {
            std::cerr << "vantok: cannot make a temporary file in " << spoolFolder << ": " << std::strerror(errno)
                      << '\n';
            return ExitFailure;
        }
    }
    Output output(pending ? pending->Fd() : spool >= 0 ? spool : stream);
    // Results written to the terminal show how far the run is themselves.
    const bool resultsShown = !pending && spool < 0 && isatty(stream) == 1;
    Progress progress(!o.quiet && !resultsShown, "records");
    progress.SetTotal(InputSize(o.files));
    Conversion conversion(*cipher, output, options, progress);
    if (check) conversion.CheckInputs(&*check);
    if (const std::size_t jobs = o.jobs != 0 ? o.jobs : Processors(); jobs > 1) conversion.UseJobs(jobs, makeCipher);
    // Deciphered bytes written as they are, in the cipher's own set or raw
    // into files of a named encoding, are checked against the files'.
    const bool written = o.charset ? SameCharset(*o.charset, encoding) : o.encoding.has_value();
    if (o.direction == vantok::text::Direction::Decrypt && written) conversion.CheckResults(encoding);

    const auto convert = [&](int fd, const std::string& name) {
        if (ReadsOwnOutput(fd, output.Fd())) {
            conversion.Unopened(name.empty() ? "standard input" : name, "input file is output file");
        } else {
            conversion.Input(fd, name);
        }
    };
    for (std::size_t i = 0; i < o.texts.size() && conversion.GoingOn(); ++i) conversion.Text(o.texts[i], i + 1);
    if (o.files.empty() && o.texts.empty()) convert(STDIN_FILENO, "");
    for (const std::string& file : o.files) {
        if (!conversion.GoingOn()) break;
        const int fd = OpenInput(file);
        if (fd < 0) {
            conversion.Unopened(file, std::strerror(errno));
            continue;
        }
        convert(fd, file == "-" ? "" : file);
        if (fd != STDIN_FILENO) close(fd);
    }

    // A --column that the header does not name, and an input that is not in
    // the files' encoding, are usage errors.
    const int failure = conversion.ColumnsUnresolved() || conversion.InputInvalid() ? ExitUsage : ExitFailure;
    if (!output.Flush()) {
        // Where the results went: the spool's folder may be full while the
        // output itself has room.
        if (spool >= 0) {
            std::cerr << "vantok: cannot hold back the results in a temporary file in " << spoolFolder << ": "
                      << output.Error() << '\n';
        } else {
            std::cerr << "vantok: cannot write the output: " << output.Error() << '\n';
        }
        reportKept();
        return ExitFailure;
    }
    if (spool >= 0 && conversion.Complete() && !conversion.Failed()) {
        if (!CopySpool(spool, stream)) return ExitFailure;
    }
    if (pending) {
        // The file is replaced only by results that all converted.
        if (!conversion.Complete() || conversion.Failed()) {
            reportKept();
            return failure;
        }
        try {
            pending->Commit();
        } catch (const std::system_error& e) {
            std::cerr << "vantok: cannot replace " << e.what() << '\n';
            reportKept();
            return ExitFailure;
        }
    }
    return conversion.Failed() ? failure : ExitSuccess;
}
