#include "run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "conversion.hpp"
#include "locale_charset.hpp"
#include "output.hpp"
#include "output_target.hpp"
#include "record_cipher.hpp"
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

}  // namespace

int RunConversion(const ToolOptions& o) {
    const ConversionOptions& options = o.conversion;
    std::optional<vantok::text::RecordCipher> cipher;
    try {
        cipher.emplace(o.direction, o.key, LocaleCharset(), o.charset, options.mode == RecordMode::Lines,
                       o.step);
    } catch (const std::exception& e) {
        return UsageError(e.what());
    }

    // Where results go: standard output (or another descriptor named as
    // the output, such as /dev/stdout), or the pending --output file. A
    // strict run to a descriptor keeps its results in a temporary file
    // until it knows that nothing failed.
    std::optional<PendingFile> pending;
    int stream = STDOUT_FILENO;
    int spool = -1;
    try {
        if (o.outputPath) {
            const OutputTarget target = ResolveOutputTarget(*o.outputPath);
            if (target.descriptor) stream = *target.descriptor;
            else pending.emplace(target);
        }
    } catch (const OutputRefused& e) {
        std::cerr << "vantok: " << e.what() << '\n';
        return ExitUsage;
    } catch (const std::system_error& e) {
        std::cerr << "vantok: " << e.what() << '\n';
        return ExitFailure;
    }
    if (!pending && options.strict) {
        // In $TMPDIR, as temporary files go, else the system's folder.
        const char* tmpdir = std::getenv("TMPDIR");
        const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : P_tmpdir;
        spool = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (spool < 0) {
            std::cerr << "vantok: cannot make a temporary file in " << folder << ": " << std::strerror(errno)
                      << '\n';
            return ExitFailure;
        }
    }
    Output output(pending ? pending->Fd() : spool >= 0 ? spool : stream);
    Conversion conversion(*cipher, output, options);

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

    // A --column that the header does not name is a usage error.
    const int failure = conversion.ColumnsUnresolved() ? ExitUsage : ExitFailure;
    // What became of --output's FILE when the run does not replace it.
    const auto reportKept = [&] {
        if (!pending || !pending->Replaces()) return;
        if (pending->Existed()) std::cerr << "vantok: " << *o.outputPath << " is left as it was\n";
        else std::cerr << "vantok: nothing was written to " << *o.outputPath << '\n';
    };
    if (!output.Flush()) {
        std::cerr << "vantok: cannot write the output: " << output.Error() << '\n';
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
