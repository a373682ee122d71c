// vantok: encrypts and decrypts texts in the Vantok format from the command
// line, one text per argument or per line of standard input.
#include <fcntl.h>
#include <getopt.h>
#include <langinfo.h>
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "find_key.hpp"
#include "line_cipher.hpp"
#include "line_reader.hpp"

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitSomeFailed = 1;  // also: input or output lost, memory ran out
constexpr int ExitUsage = 2;

constexpr const char* Usage =
    "Usage: vantok encrypt --key N [--charset CHARSET] [TEXT...]\n"
    "       vantok decrypt --key N [--charset CHARSET] [CIPHER...]\n"
    "       vantok find-key [--charset NAME|raw] [--top N] [--known TEXT] [--json] [FILE...]\n"
    "\n"
    "Encrypts texts into Vantok cipher texts (Base64) or decrypts them again,\n"
    "one result per line: one for each argument, or, with no arguments, one for\n"
    "each line of standard input. find-key tries every key on cipher texts whose\n"
    "key is lost ('vantok find-key --help' tells more).\n"
    "\n"
    "WARNING: Vantok is a legacy format, not cryptography. Its 16-bit key can be\n"
    "found by trying all 65536 keys. Do not use it to protect new secrets.\n"
    "\n"
    "  -k, --key N            the key: a 32-bit integer, of which the low 16 bits act\n"
    "  -c, --charset CHARSET  the character set texts are enciphered in (default CP949,\n"
    "                         as the Pellum window sends them); texts are converted\n"
    "                         from and to the locale's character set. \"raw\" passes\n"
    "                         bytes untouched. Character sets that encode text with\n"
    "                         zero bytes (UTF-16, UTF-32, UCS-2) and iconv suffixes\n"
    "                         such as //IGNORE and //TRANSLIT are refused.\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "A line that fails (a cipher text whose length is not a multiple of 4, a\n"
    "character the character set cannot hold, a result that cannot be shown)\n"
    "is reported on standard error with its line number and written to standard\n"
    "output as a line holding a single zero byte, which no result can hold, so\n"
    "output lines stay aligned with input lines.\n"
    "\n"
    "When the input cannot be read, the output cannot be written or memory runs\n"
    "out, vantok says so and stops; the results before that point are written.\n"
    "\n"
    "Exit status: 0 if every line converted, 1 if any line failed or vantok\n"
    "stopped early, 2 for a usage error such as a bad key.\n";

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

// The locale's character set; the plain C locale counts as UTF-8, as it does
// for most current tools.
std::string LocaleCharset() {
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    return codeset == "ANSI_X3.4-1968" ? "UTF-8" : codeset;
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

int UsageError(const std::string& message) {
    std::cerr << "vantok: " << message << "\nTry 'vantok --help' for more information.\n";
    return ExitUsage;
}

class Output {
public:
    explicit Output(LineCipher& cipher) : cipher_(cipher) {}

    // Converts one text and writes its result line, or the failure line.
    void Line(std::string_view text, const char* what, std::size_t number) {
        if (auto error = cipher_.Run(text, result_)) {
            std::cerr << "vantok: " << what << ' ' << number << ": " << *error << '\n';
            std::cout.write("\0\n", 2);
            failed_ = true;
        } else {
            std::cout.write(result_.data(), static_cast<std::streamsize>(result_.size()));
            std::cout.put('\n');
        }
    }

    bool Failed() const { return failed_; }

private:
    LineCipher& cipher_;
    std::string result_;
    bool failed_ = false;
};

// Writes out the results still buffered; says so and returns false when
// the output could not be written.
bool FlushOutput() {
    std::cout.flush();
    if (std::cout) return true;
    std::cerr << "vantok: cannot write the output: " << std::strerror(errno) << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
    if (argc > 1 && std::strcmp(argv[1], "find-key") == 0) return FindKeyCommand(argc - 1, argv + 1);
    std::optional<std::int32_t> key;
    std::optional<std::string> charset = "CP949";

    static const option options[] = {
        {"key", required_argument, nullptr, 'k'},  {"charset", required_argument, nullptr, 'c'},
        {"help", no_argument, nullptr, 'h'},       {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    for (int option; (option = getopt_long(argc, argv, ":k:c:hV", options, nullptr)) != -1;) {
        switch (option) {
            case 'k':
                key = ParseKey(optarg);
                if (!key) return UsageError(std::string("invalid key '") + optarg + "': not a 32-bit integer");
                break;
            case 'c':
                charset = std::strcmp(optarg, "raw") == 0 ? std::nullopt : std::optional<std::string>(optarg);
                break;
            case 'h':
                std::cout << Usage;
                return ExitSuccess;
            case 'V':
                std::cout << "vantok 1.0.0.4\n";
                return ExitSuccess;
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

    std::optional<LineCipher> cipher;
    try {
        cipher.emplace(command == "encrypt" ? Direction::Encrypt : Direction::Decrypt, *key,
                       LocaleCharset(), charset);
    } catch (const std::exception& e) {
        return UsageError(e.what());
    }

    std::ios::sync_with_stdio(false);
    Output output(*cipher);
    // A line too long for memory, or a result too long, stops the run: the
    // lines before it are written, and no later line is converted. So does
    // output that cannot be written: the results would be lost.
    const char* what = "argument";
    std::size_t number = 0;
    try {
        if (optind < argc) {
            for (int i = optind; i < argc && std::cout; ++i) output.Line(argv[i], what, ++number);
        } else {
            what = "line";
            const bool decrypting = command == "decrypt";
            LineReader input(STDIN_FILENO);
            for (std::string line; std::cout;) {
                ++number;
                try {
                    if (!input.Next(line)) break;
                } catch (const std::system_error& e) {
                    FlushOutput();
                    std::cerr << "vantok: cannot read the input: " << e.code().message() << '\n';
                    return ExitSomeFailed;
                }
                // Cipher texts never hold a carriage return: drop one that a
                // file with Windows line breaks leaves at the end of each line.
                if (decrypting && !line.empty() && line.back() == '\r') line.pop_back();
                output.Line(line, what, number);
            }
        }
    } catch (const std::bad_alloc&) {
        FlushOutput();
        std::cerr << "vantok: " << what << ' ' << number << ": out of memory; stopped here\n";
        return ExitSomeFailed;
    }
    if (!FlushOutput()) return ExitSomeFailed;
    return output.Failed() ? ExitSomeFailed : ExitSuccess;
}
