// vantok: encrypts and decrypts texts in the Vantok format from the command
// line: texts given as options, or the records of files and standard input.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "conversion.hpp"
#include "find_key.hpp"
#include "locale_charset.hpp"
#include "output.hpp"
#include "output_target.hpp"
#include "record_cipher.hpp"

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitSomeFailed = 1;  // also: input or output lost, memory ran out
constexpr int ExitUsage = 2;

constexpr const char* Usage =
    "Usage: vantok encrypt --key N [OPTION...] [FILE...]\n"
    "       vantok decrypt --key N [OPTION...] [FILE...]\n"
    "       vantok find-key [--charset NAME|raw] [--top N] [--known TEXT] [--json] [FILE...]\n"
    "\n"
    "Encrypts texts into Vantok cipher texts (Base64) or decrypts them again.\n"
    "Reads the FILEs, or standard input when there are none or a FILE is \"-\",\n"
    "and converts each record: each line (the default), each zero-terminated\n"
    "record (--null), or the chosen columns of CSV files (--csv).\n"
    "find-key tries every key on cipher texts whose key is lost ('vantok find-key\n"
    "--help' tells more).\n"
    "\n"
    "WARNING: Vantok is a legacy format, not cryptography. Its 16-bit key can be\n"
    "found by trying all 65536 keys. Do not use it to protect new secrets.\n"
    "\n"
    "  -k, --key N            the key: a 32-bit integer, of which the low 16 bits act\n"
    "  -t, --text TEXT        convert TEXT (may be repeated), one result line each;\n"
    "                         standard input is then not read\n"
    "  -c, --charset CHARSET  the character set texts are enciphered in (default CP949,\n"
    "                         as the Pellum window sends them); texts are converted\n"
    "                         from and to the locale's character set. \"raw\" passes\n"
    "                         bytes untouched. Character sets that encode text with\n"
    "                         zero bytes (UTF-16, UTF-32, UCS-2) or ASCII not as its\n"
    "                         own bytes (EBCDIC, UTF-7, ISO-2022-KR) and iconv\n"
    "                         suffixes such as //IGNORE and //TRANSLIT are refused.\n"
    "  -z, --null             records end with a zero byte, not a line break, as with\n"
    "                         find -print0 and xargs -0: texts may hold line breaks\n"
    "      --csv              read CSV (RFC 4180) and convert only the --column fields;\n"
    "                         every other byte is written back unchanged\n"
    "      --column COLUMN    with --csv: a column to convert, by its name in the\n"
    "                         header or by its number from 1 (may be repeated)\n"
    "      --no-header        with --csv: the first record is data, not a header;\n"
    "                         columns are given by number\n"
    "      --strict           stop at the first record that fails and write nothing\n"
    "  -o, --output FILE      write to FILE instead of standard output (see below);\n"
    "                         \"-\" is standard output\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "A line ending in CR LF is read as the same line ending in LF, in both\n"
    "directions, and its result ends in CR LF again.\n"
    "\n"
    "A record that fails (a cipher text whose length is not a multiple of 4, a\n"
    "character the character set cannot hold, a result that cannot be shown) is\n"
    "reported on standard error with where it stands, and the other records are\n"
    "still converted. Its result is a line holding a single zero byte, which no\n"
    "result can hold, so that output lines stay aligned with input lines (an\n"
    "empty record with --null); with --csv the field keeps its original value.\n"
    "\n"
    "With --output, the results are written to an unnamed file in FILE's\n"
    "folder, which replaces FILE only when every record converted: every input\n"
    "read, every result written, no record failed. Otherwise (a record that\n"
    "failed, an input that cannot be read, no space left, no memory, a signal)\n"
    "the failures are reported, FILE is left as it was and no temporary file\n"
    "stays. The replaced file keeps its mode, without set-user-ID and\n"
    "set-group-ID bits, and its owner: another user's file, and one the user\n"
    "may not write, are refused. A name for a descriptor vantok has open\n"
    "(/dev/stdout, /dev/fd/N) is written to as it is, like \"-\"; so are a\n"
    "device and a FIFO. A symbolic link is followed to the file it points to,\n"
    "except a link to nothing, and, in a sticky folder anyone may write to\n"
    "(such as /tmp), a link owned by neither the user nor the folder's owner.\n"
    "\n"
    "Example: decrypt the column \"name\" of a CSV export of a legacy table:\n"
    "  vantok decrypt --key 37 --csv --column name -o customers.csv export.csv\n"
    "\n"
    "Exit status: 0 if every record converted, 1 if any record or input failed\n"
    "or vantok stopped early, 2 for a usage error such as a bad key, or an\n"
    "output FILE refused.\n";

std::optional<std::int32_t> ParseKey(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Keeps a closed standard stream closed to the program: /dev/null is opened
// on its number the wrong way round, so that no file opened later (a
// character set module, say) takes that number and is read or written in
// its place, while reading or writing the stream still fails with EBADF.
void HoldClosedStandardStreams() {
    const int wrongWay[] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = open("/dev/null", wrongWay[fd]);
        if (held != -1 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
}

// Writes the help or the version; they too fail when the output does.
int Show(const char* text) {
    std::cout << text << std::flush;
    if (std::cout) return ExitSuccess;
    std::cerr << "vantok: cannot write the output: " << std::strerror(errno) << '\n';
    return ExitSomeFailed;
}

int UsageError(const std::string& message) {
    std::cerr << "vantok: " << message << "\nTry 'vantok --help' for more information.\n";
    return ExitUsage;
}

// A column number from 1, or nothing when `text` is not one.
std::optional<std::size_t> ParseColumnNumber(std::string_view text) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return number;
}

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

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
    if (argc > 1 && std::strcmp(argv[1], "find-key") == 0) return FindKeyCommand(argc - 1, argv + 1);
    std::optional<std::int32_t> key;
    std::optional<std::string> charset = "CP949";
    std::vector<std::string> texts;
    std::optional<std::string> outputPath;
    ConversionOptions options;
    bool null = false;
    bool csv = false;

    enum { CsvOption = 256, ColumnOption, NoHeaderOption, StrictOption };
    static const option longOptions[] = {
        {"key", required_argument, nullptr, 'k'},      {"charset", required_argument, nullptr, 'c'},
        {"text", required_argument, nullptr, 't'},     {"output", required_argument, nullptr, 'o'},
        {"null", no_argument, nullptr, 'z'},           {"csv", no_argument, nullptr, CsvOption},
        {"column", required_argument, nullptr, ColumnOption},
        {"no-header", no_argument, nullptr, NoHeaderOption},
        {"strict", no_argument, nullptr, StrictOption},
        {"help", no_argument, nullptr, 'h'},           {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    for (int option; (option = getopt_long(argc, argv, ":k:c:t:o:zhV", longOptions, nullptr)) != -1;) {
        switch (option) {
            case 'k':
                key = ParseKey(optarg);
                if (!key) return UsageError(std::string("invalid key '") + optarg + "': not a 32-bit integer");
                break;
            case 'c':
                charset = std::strcmp(optarg, "raw") == 0 ? std::nullopt : std::optional<std::string>(optarg);
                break;
            case 't':
                texts.emplace_back(optarg);
                break;
            case 'o':
                outputPath = optarg;
                break;
            case 'z':
                null = true;
                break;
            case CsvOption:
                csv = true;
                break;
            case ColumnOption:
                options.columns.emplace_back(optarg);
                break;
            case NoHeaderOption:
                options.header = false;
                break;
            case StrictOption:
                options.strict = true;
                break;
            case 'h':
                return Show(Usage);
            case 'V':
                return Show("vantok 1.0.0.4\n");
            case ':':
                return UsageError(std::string("option '") + argv[optind - 1] + "' needs a value");
            default:
                return UsageError(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (optind >= argc) return UsageError("no command: say encrypt, decrypt or find-key");
    const std::string command = argv[optind++];
    if (command == "find-key") return UsageError("find-key takes its options after it: vantok find-key [OPTION...]");
    if (command != "encrypt" && command != "decrypt") return UsageError("unknown command '" + command + "'");
    if (!key) return UsageError("no key: give one with --key N");
    const std::vector<std::string> files(argv + optind, argv + argc);

    if (outputPath && outputPath->empty()) return UsageError("an empty output file name");
    // "-" is standard output, as "-" among the inputs is standard input.
    if (outputPath == "-") outputPath.reset();
    if (null && csv) return UsageError("--null and --csv cannot be used together");
    if (csv) {
        options.mode = RecordMode::Csv;
        if (options.columns.empty()) return UsageError("--csv needs at least one --column");
        if (!texts.empty()) return UsageError("--text cannot be used with --csv");
        for (const std::string& column : options.columns) {
            const auto number = ParseColumnNumber(column);
            if (number == 0) return UsageError("column numbers start at 1");
            const bool digits = !column.empty() && column.find_first_not_of("0123456789") == std::string::npos;
            if (digits && !number) return UsageError("column number '" + column + "' is too large");
            if (!number && !options.header) {
                return UsageError("column '" + column + "': with --no-header, columns are given by number");
            }
            if (column.empty()) return UsageError("an empty column name");
        }
    } else {
        if (!options.columns.empty()) return UsageError("--column needs --csv");
        if (!options.header) return UsageError("--no-header needs --csv");
        if (null) options.mode = RecordMode::Null;
    }

    using vantok::text::Direction;
    std::optional<vantok::text::RecordCipher> cipher;
    try {
        cipher.emplace(command == "encrypt" ? Direction::Encrypt : Direction::Decrypt, *key, LocaleCharset(),
                       charset, options.mode == RecordMode::Lines);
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
        if (outputPath) {
            const OutputTarget target = ResolveOutputTarget(*outputPath);
            if (target.descriptor) stream = *target.descriptor;
            else pending.emplace(target);
        }
    } catch (const OutputRefused& e) {
        std::cerr << "vantok: " << e.what() << '\n';
        return ExitUsage;
    } catch (const std::system_error& e) {
        std::cerr << "vantok: " << e.what() << '\n';
        return ExitSomeFailed;
    }
    if (!pending && options.strict) {
        // In $TMPDIR, as temporary files go, else the system's folder.
        const char* tmpdir = std::getenv("TMPDIR");
        const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : P_tmpdir;
        spool = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (spool < 0) {
            std::cerr << "vantok: cannot make a temporary file in " << folder << ": " << std::strerror(errno)
                      << '\n';
            return ExitSomeFailed;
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
    for (std::size_t i = 0; i < texts.size() && conversion.GoingOn(); ++i) conversion.Text(texts[i], i + 1);
    if (files.empty() && texts.empty()) convert(STDIN_FILENO, "");
    for (const std::string& file : files) {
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
    const int failure = conversion.ColumnsUnresolved() ? ExitUsage : ExitSomeFailed;
    // What became of --output's FILE when the run does not replace it.
    const auto reportKept = [&] {
        if (!pending || !pending->Replaces()) return;
        if (pending->Existed()) std::cerr << "vantok: " << *outputPath << " is left as it was\n";
        else std::cerr << "vantok: nothing was written to " << *outputPath << '\n';
    };
    if (!output.Flush()) {
        std::cerr << "vantok: cannot write the output: " << output.Error() << '\n';
        reportKept();
        return ExitSomeFailed;
    }
    if (spool >= 0 && conversion.Complete() && !conversion.Failed()) {
        if (!CopySpool(spool, stream)) return ExitSomeFailed;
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
            return ExitSomeFailed;
        }
    }
    return conversion.Failed() ? failure : ExitSuccess;
}
