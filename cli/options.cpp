/*
 * Turns argv into ToolOptions or FindKeyOptions, or into an exit status when the run ends at
 * parsing. ParseToolOptions reads encrypt's and decrypt's options with getopt_long and first only
 * collects values in locals. It checks their combinations once the command word is known; getopt
 * moves that word behind the options. ParseFindKeyOptions reads find-key's own table, with argv
 * starting at "find-key". The help is built from constant pieces, the conversion help by filling
 * placeholders per command, and each refusal returns UsageError's value as the exit status.
 */
#include "options.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include <vantok/core/key.hpp>
#include <vantok/core/key_step.hpp>

#include "charset_list.hpp"
#include "column_list.hpp"
#include "usage.hpp"
#include "vantok_version.h"

namespace {

// Shared by the tool's help and the conversion help (through %WARNING%), so both give the same
// caution in the same words.
constexpr const char* Warning =
    "WARNING: Vantok is a legacy format, not cryptography. Its 16-bit key can be\n"
    "found by trying all 65536 keys. Do not use it to protect new secrets.\n";

// ShowHelp joins this head, Warning, ToolUsageTail and DecryptExample in that order; the head ends
// in a blank line so Warning starts its own paragraph.
constexpr const char* ToolUsageHead =
    "Usage: vantok COMMAND [OPTION...] [FILE...]\n"
    "\n"
    "Encrypts texts into Vantok cipher texts (Base64), decrypts them again, and\n"
    "finds the key of cipher texts whose key is lost.\n"
    "\n"
    "Commands:\n"
    "  encrypt   encipher each record of the FILEs or standard input: each line,\n"
    "            each zero-terminated record, or the chosen columns of CSV files\n"
    "  decrypt   decipher each record back into its text\n"
    "  find-key  try every key on cipher texts whose key is lost\n"
    "  help      show a command's help: vantok help COMMAND\n"
    "\n";

constexpr const char* ToolUsageTail =
    "\n"
    "  -h, --help     show this help and exit; 'vantok COMMAND --help' or 'vantok\n"
    "                 help COMMAND' shows a command's options\n"
    "  -V, --version  show the version and exit\n"
    "\n";

// Each command's first example, the tool's own help showing decrypt's.
constexpr const char* DecryptExample =
    "Example: decrypt the column \"name\" of a CSV export of a legacy table:\n"
    "  vantok decrypt --key 37 --csv --column name -o customers.csv export.csv\n";
// Filled into %EXAMPLE% for encrypt. It reads customers.csv and writes export.csv, the reverse of
// DecryptExample, which matches the %INPUT% file ConversionUsage picks for each command.
constexpr const char* EncryptExample =
    "Example: encrypt the column \"name\" of a CSV file to import into a legacy table:\n"
    "  vantok encrypt --key 37 --csv --column name -o export.csv customers.csv\n";

// encrypt's and decrypt's help after their usage line: the two take the
// same options.
constexpr const char* ConversionUsageBody =
    "\n"
    "Reads the FILEs, or standard input when there are none or a FILE is \"-\",\n"
    "and converts each record: each line (the default), each zero-terminated\n"
    "record (--null), or the chosen columns of CSV files (--csv).\n"
    "\n"
    "%WARNING%"
    "\n"
    "  -k, --key N            the key: a 32-bit integer, of which the low 16 bits act;\n"
    "                         decrypt takes several, and reads each record under the\n"
    "                         one whose result is plausible text in the charset (as\n"
    "                         find-key judges it), failing a record that none or two\n"
    "                         alike read\n"
    "  -t, --text TEXT        convert TEXT (may be repeated), one result line each;\n"
    "                         standard input is then not read\n"
    "      --charset CHARSET  the character set texts are enciphered in (default CP949,\n"
    "                         as the Pellum window sends them); texts are converted\n"
    "                         from and to the --encoding character set. \"raw\" passes\n"
    "                         bytes untouched. Character sets that encode text with\n"
    "                         zero bytes (UTF-16, UTF-32, UCS-2) or ASCII not as its\n"
    "                         own bytes (EBCDIC, UTF-7, ISO-2022-KR) and iconv\n"
    "                         suffixes such as //IGNORE and //TRANSLIT are refused.\n"
    "  -e, --encoding ENC     the character set of the files' own text (default: the\n"
    "                         locale's); texts are converted between it and the set\n"
    "                         of --charset, and pass as they are when the two are the\n"
    "                         same. Every input is checked to be valid ENC first\n"
    "  -z, --null             records end with a zero byte, not a line break, as with\n"
    "                         find -print0 and xargs -0: texts may hold line breaks\n"
    "      --csv              read CSV (RFC 4180) and convert only the --column fields;\n"
    "                         every other byte is written back unchanged\n"
    "      --column COLUMN    with --csv: a column to convert, by its name in the\n"
    "                         header or by its number from 1 (may be repeated)\n"
    "  -c, --columns LIST     with --csv: columns to convert, as csvkit's -c takes\n"
    "                         them: numbers, ranges and names, comma-separated\n"
    "                         (--columns 1,3-4,name)\n"
    "  -d, --delimiter CHAR   with --csv: the byte that separates fields (default\n"
    "                         \",\"); \"\\t\" is a tab. A byte that is also part of\n"
    "                         the --encoding's characters of more than one byte is\n"
    "                         refused (exit status 2)\n"
    "      --tabs             with --csv: fields are separated by tabs\n"
    "      --no-header        with --csv: the first record is data, not a header;\n"
    "                         columns are given by number\n"
    "      --strict           stop at the first record that fails and write nothing\n"
    "      --keep-failed      write a line or record that fails as it was read, not\n"
    "                         as the failure marker described below\n"
    "      --constants hex|decimal\n"
    "                         the key step's constants: hex, the library's (the\n"
    "                         default), or decimal, for texts made by programs that\n"
    "                         read them as the decimal numbers %DECIMAL%\n"
    "  -o, --output FILE      write to FILE instead of standard output (see below);\n"
    "                         \"-\" is standard output\n"
    "  -j, --jobs N           convert on N threads (default: one per processor the\n"
    "                         tool may run on); the output, the messages and the\n"
    "                         exit status are the same for any N\n"
    "  -q, --quiet            show no progress (shown on standard error when it is a\n"
    "                         terminal and a run lasts more than a second)\n"
    "      --list-charsets    list the character sets --charset takes (\"raw\" and\n"
    "                         those iconv knows that are not refused; --encoding\n"
    "                         takes the same but raw) and exit\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "A line ending in CR LF is read as the same line ending in LF, in both\n"
    "directions, and its result ends in CR LF again.\n"
    "\n"
    "An input that is not valid text in the files' encoding stops the run before\n"
    "anything of it is written (exit status 2), naming the line and the byte.\n"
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
    "%EXAMPLE%"
    "The same for a file in code page 949 with fields separated by ';':\n"
    "  vantok %COMMAND% --key 37 -e cp949 --csv -d ';' --column name %INPUT%\n"
    "\n"
    "Exit status: 0 if every record converted, 1 if any record or input failed\n"
    "or vantok stopped early, 2 for a usage error such as a bad key, an input\n"
    "not valid in the files' encoding, or an output FILE refused.\n";

// Shown whole, with no placeholders, by ShowHelp("find-key") and by find-key's -h.
constexpr const char* FindKeyUsage =
    "Usage: vantok find-key [--charset NAME|raw] [--top N] [--known TEXT] [--json] [--jobs N] [FILE...]\n"
    "\n"
    "Finds the keys of Vantok cipher texts whose key is lost: tries all 65536 keys\n"
    "on the cipher texts, one per line of the FILEs (\"-\" or none: standard input),\n"
    "made under one key or several, and lists the keys that read the most lines as\n"
    "plausible text, best first, one a line: KEY<TAB>SCORE<TAB>PREVIEW<TAB>LINES,\n"
    "LINES as \"180 of 200 lines\". A higher score is more plausible; the preview is\n"
    "the first line the key reads, with control characters, backslashes and bytes\n"
    "that do not convert written as escapes. A key is listed when it reads at least\n"
    "5% of the lines (and two of them, when any key does); the lines no listed key\n"
    "reads are named on standard error.\n"
    "\n"
    "That anyone holding a cipher text can do this is why the format must never\n"
    "protect new secrets.\n"
    "\n"
    "      --charset NAME  the character set the texts were enciphered in: CP949\n"
    "                      (the default, as the Pellum window sends them), EUC-KR,\n"
    "                      UTF-8, or raw for printable ASCII-like bytes\n"
    "      --list-charsets list the character sets --charset takes and exit\n"
    "  -n, --top N         list the N best keys (default 5)\n"
    "  -j, --jobs N        try keys on N threads (default: one per processor the\n"
    "                      tool may run on); the result is the same for any N\n"
    "      --known TEXT    list only the keys under which the first text starts\n"
    "                      with TEXT (given in the locale's character set)\n"
    "      --constants hex|decimal\n"
    "                      the key step's constants to search under: hex, the\n"
    "                      library's (the default), or decimal\n"
    "      --json          write the result as one JSON object, in UTF-8; each\n"
    "                      preview there has control characters as \\u escapes,\n"
    "                      U+FFFD for each byte that is not text, and its plain\n"
    "                      bytes in hex beside it (preview_hex)\n"
    "  -q, --quiet         show no progress (shown on standard error when it is a\n"
    "                      terminal and a search lasts more than a second)\n"
    "  -h, --help          show this help and exit\n"
    "\n"
    "Lines whose length is not a multiple of 4 are reported and left out; empty\n"
    "lines are skipped.\n"
    "\n"
    "With the library's constants, texts that fit the decimal reading instead are\n"
    "reported with the key and the option that read them (--constants decimal).\n"
    "\n"
    "Exit status: 0 if a key was listed, 1 if none was (the texts may not\n"
    "be Vantok cipher texts) or the texts fit the other reading of the key step's\n"
    "constants, or the input could not be read, 2 for a usage error or when no\n"
    "cipher text is left.\n";

// The help of encrypt or decrypt.
std::string ConversionUsage(std::string_view command) {
    // The usage line and the one-line summary are written per command; the rest comes from
    // ConversionUsageBody with its placeholders filled.
    std::string text = "Usage: vantok " + std::string(command) + " --key N [OPTION...] [FILE...]\n\n";
    text += command == "encrypt" ? "Encrypts texts into Vantok cipher texts (Base64).\n"
                                 : "Decrypts Vantok cipher texts (Base64) back into texts.\n";
    std::string body = ConversionUsageBody;
    // Replaces the first occurrence of `field`. Each placeholder appears once in the body and no
    // filled-in text holds another placeholder, so the order of the calls below does not change
    // the result.
    const auto fill = [&body](std::string_view field, const std::string& value) {
        body.replace(body.find(field), field.size(), value);
    };
    fill("%WARNING%", Warning);
    // The two numbers come from vantok::DecimalKeyStep itself rather than being written into the
    // text.
    fill("%DECIMAL%", std::to_string(vantok::DecimalKeyStep.multiplier) + " and " +
                          std::to_string(vantok::DecimalKeyStep.increment));
    const bool encrypt = command == "encrypt";
    // Any command other than "encrypt" gets decrypt's example and input; ShowHelp calls this only
    // for encrypt and decrypt.
    fill("%EXAMPLE%", encrypt ? EncryptExample : DecryptExample);
    fill("%COMMAND%", std::string(command));
    // The second example converts the same file the first one read: customers.csv for encrypt,
    // export.csv for decrypt.
    fill("%INPUT%", encrypt ? "customers.csv" : "export.csv");
    return text + body;
}

// Long options without a short letter get values from 256 up, above any value a char can hold.
// getopt_long's return for them can then never be mistaken for a short option letter in the switch
// statements below.
enum {
    CsvOption = 256,
    ColumnOption,
    CharsetOption,
    NoHeaderOption,
    StrictOption,
    TabsOption,
    KeepFailedOption,
    ConstantsOption,
    ListCharsetsOption,
};

// The byte --delimiter names: one byte, or "\t" for a tab; not a quote or a
// line break, which mean something else in CSV.
std::optional<char> ParseDelimiter(std::string_view text) {
    // The two characters backslash and t name a tab, and a literal tab byte also passes the
    // one-byte case. ";" gives ';', while "", ",," and a double quote give nothing.
    if (text == "\\t") return '\t';
    if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n') return std::nullopt;
    return text[0];
}

// Reads --constants' word `name` into `step`. A word it does not know is a
// usage error of `command`: returns its exit status then, else nothing.
std::optional<int> ReadConstants(const char* name, vantok::KeyStep& step, std::string_view command) {
    // Looks the word up with KeyStepNamed; the message lists vantok::KeyStepNames so the user sees
    // the words that are accepted.
    const auto named = vantok::KeyStepNamed(name);
    if (!named) {
        return UsageError(std::string("invalid --constants '") + name + "': must be " +
                              std::string(vantok::KeyStepNames),
                          command);
    }
    // Only a known word changes `step`; on an unknown one the caller returns at once with the
    // status.
    step = *named;
    return std::nullopt;
}

// --jobs' count, read into `jobs`; false when it is not one.
constexpr const char* JobsRange = "a count from 1 to 1024";
// The whole text must be a decimal count, because from_chars stops at the first non-digit and `at`
// must reach the end. So "4x", " 4", "+4" and "" fail, as do "0" and "1025", while "8" gives 8.
bool ReadJobs(const char* text, std::size_t& jobs) {
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, jobs);
    return error == std::errc{} && at == end && jobs != 0 && jobs <= 1024;
}

// Each long option with a short form maps to the same value as its letter in the optstring, so
// --key and -k reach one case. The all-null last entry ends the table for getopt_long.
constexpr option ToolOptionTable[] = {
    {"key", required_argument, nullptr, 'k'},      {"charset", required_argument, nullptr, CharsetOption},
    {"text", required_argument, nullptr, 't'},     {"output", required_argument, nullptr, 'o'},
    {"null", no_argument, nullptr, 'z'},           {"csv", no_argument, nullptr, CsvOption},
    {"column", required_argument, nullptr, ColumnOption},
    {"columns", required_argument, nullptr, 'c'},
    {"no-header", no_argument, nullptr, NoHeaderOption},
    {"strict", no_argument, nullptr, StrictOption},
    {"encoding", required_argument, nullptr, 'e'}, {"delimiter", required_argument, nullptr, 'd'},
    {"tabs", no_argument, nullptr, TabsOption},    {"keep-failed", no_argument, nullptr, KeepFailedOption},
    {"constants", required_argument, nullptr, ConstantsOption},
    {"list-charsets", no_argument, nullptr, ListCharsetsOption},
    {"jobs", required_argument, nullptr, 'j'},
    {"quiet", no_argument, nullptr, 'q'},          {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},        {nullptr, 0, nullptr, 0},
};

// --known and --json return 'K' and 'J', which find-key's optstring does not list. They have no
// short form, and -K and -J are unknown options.
constexpr option FindKeyOptionTable[] = {
    {"charset", required_argument, nullptr, CharsetOption}, {"top", required_argument, nullptr, 'n'},
    {"known", required_argument, nullptr, 'K'},   {"json", no_argument, nullptr, 'J'},
    {"constants", required_argument, nullptr, ConstantsOption},
    {"jobs", required_argument, nullptr, 'j'},
    {"list-charsets", no_argument, nullptr, ListCharsetsOption},
    {"quiet", no_argument, nullptr, 'q'},         {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

// The table without its all-null terminator, so a caller walking the span sees only real options.
std::span<const option> ToolLongOptions() {
    return std::span(ToolOptionTable).first(std::size(ToolOptionTable) - 1);
}

std::span<const option> FindKeyLongOptions() {
    return std::span(FindKeyOptionTable).first(std::size(FindKeyOptionTable) - 1);
}

// An empty command, as from "vantok help" or a bare "vantok --help", and the word "help" itself
// both show the tool's help.
int ShowHelp(std::string_view command) {
    if (command.empty() || command == "help") {
        return Show((std::string(ToolUsageHead) + Warning + ToolUsageTail + DecryptExample).c_str());
    }
    if (command == "encrypt" || command == "decrypt") return Show(ConversionUsage(command).c_str());
    if (command == "find-key") return Show(FindKeyUsage);
    // Any other word, as in "vantok help frob", is refused.
    return UsageError("unknown command '" + std::string(command) + "'");
}

// argc counts "help" itself. "vantok help" has argc 1 and shows the tool's help, "vantok help
// decrypt" has argc 2 and shows decrypt's help, and a third word is refused.
int HelpCommand(int argc, char** argv) {
    if (argc > 2) return UsageError("help takes at most one command");
    return ShowHelp(argc == 2 ? argv[1] : "");
}

// Options may stand before or after the command word, since getopt_long by default moves
// non-options to the end. The loop only records values. Checks that depend on several options or
// on the command run after it, against the word left at argv[optind].
std::variant<ToolOptions, int> ParseToolOptions(int argc, char** argv) {
    ToolOptions o;
    // CP949 unless --charset says otherwise; --charset raw empties it, which ToolOptions reads as
    // raw bytes.
    o.charset = "CP949";
    // Kept apart from o.key so that, after the loop, encrypt's one-key rule can be checked against
    // decrypt's several keys.
    std::vector<std::int32_t> keys;
    ConversionOptions& options = o.conversion;
    bool null = false;
    bool csv = false;
    std::optional<std::string> columnsGiven;  // --column or --columns, the first given
    std::optional<std::string> delimiterGiven;  // --delimiter or --tabs, as given
    bool help = false;
    // With opterr 0, getopt prints nothing itself. The leading ':' of the optstring makes a
    // missing value return ':' rather than '?', so each case below can word its own message.
    opterr = 0;
    for (int option; (option = getopt_long(argc, argv, ":k:c:t:o:ze:d:j:qhV", ToolOptionTable, nullptr)) != -1;) {
        switch (option) {
            case 'k': {
                const std::optional<std::int32_t> key = vantok::KeyFromText(optarg);
                if (!key) return UsageError(std::string("invalid key '") + optarg + "': " + std::string(vantok::NotAKey));
                // Keys alike in their low 16 bits act alike: the first stands for them.
                const auto same = [&](std::int32_t k) { return (k & 0xffff) == (*key & 0xffff); };
                // For example, --key 37 --key 65573 keeps only 37, since 65573 is 65536 + 37; a
                // later duplicate never displaces the earlier one.
                if (std::none_of(keys.begin(), keys.end(), same)) keys.push_back(*key);
                break;
            }
            case CharsetOption:
                // Only the exact word "raw" means raw bytes; any other name is kept as given.
                o.charset = std::strcmp(optarg, "raw") == 0 ? std::nullopt : std::optional<std::string>(optarg);
                break;
            case 't':
                o.texts.emplace_back(optarg);
                break;
            case 'o':
                o.outputPath = optarg;
                break;
            case 'z':
                null = true;
                break;
            case CsvOption:
                csv = true;
                break;
            case ColumnOption:
                options.columns.emplace_back(optarg);
                // Only the first of --column and -c is recorded, so the error for a run without
                // --csv names the one the user gave first.
                if (!columnsGiven) columnsGiven = "--column";
                break;
            case 'c':
                // AddColumnList is given the same columns vector that --column fills; its message,
                // if any, becomes the usage error.
                if (auto error = AddColumnList(optarg, options.columns)) return UsageError("--columns: " + *error);
                // -c named the character set before it took csvkit's
                // meaning: an old command line is told what changed.
                if (!columnsGiven) columnsGiven = "-c/--columns";
                break;
            case 'e':
                o.encoding = optarg;
                break;
            case 'd':
            case TabsOption: {
                // -d and --tabs share this case: `given` spells the option for messages, and
                // --tabs is simply a tab delimiter.
                const std::string given = option == 'd' ? std::string("--delimiter '") + optarg + "'" : "--tabs";
                const auto delimiter = option == 'd' ? ParseDelimiter(optarg) : std::optional<char>('\t');
                if (!delimiter) {
                    return UsageError("invalid " + given +
                                      ": a delimiter is one byte, or \\t for a tab, and not a quote or a line break");
                }
                // Repeating a delimiter is allowed when it names the same byte, so -d '\t' --tabs
                // is accepted and -d ';' --tabs is refused. The comparison is with the byte set by
                // the previous -d or --tabs.
                if (delimiterGiven && options.delimiter != *delimiter) {
                    return UsageError(given + " and " + *delimiterGiven + " name different delimiters");
                }
                options.delimiter = *delimiter;
                // Holds the latest spelling, so a conflict message names the option that set the
                // current delimiter.
                delimiterGiven = given;
                break;
            }
            case KeepFailedOption:
                options.keepFailed = true;
                break;
            case NoHeaderOption:
                options.header = false;
                break;
            case StrictOption:
                options.strict = true;
                break;
            case 'q':
                o.quiet = true;
                break;
            case 'j':
                // On a bad count the parse stops here, so whatever ReadJobs left in o.jobs is
                // never used.
                if (!ReadJobs(optarg, o.jobs)) {
                    return UsageError(std::string("invalid --jobs '") + optarg + "': " + JobsRange);
                }
                break;
            case ConstantsOption:
                // ReadConstants gives a status only for an unknown word, and that status ends the
                // parse.
                if (const auto error = ReadConstants(optarg, o.step, ToolCommand)) return *error;
                break;
            case 'h':
                // The help of the command, wherever it stands.
                help = true;
                break;
            case 'V':
                // The version is shown at once; options and words after -V are not read.
                return Show("vantok " VANTOK_VERSION "\n");
            case ListCharsetsOption:
                try {
                    // A std::runtime_error from ConversionCharsets is reported, and the run ends
                    // with ExitFailure instead of a usage status.
                    return ShowCharsets(ConversionCharsets());
                } catch (const std::runtime_error& e) {
                    std::cerr << "vantok: " << e.what() << '\n';
                    return ExitFailure;
                }
            case ':':
                // getopt has already stepped past the option, so argv[optind - 1] is the option
                // that lacked its value, as typed.
                return UsageError(std::string("option '") + argv[optind - 1] + "' needs a value");
            default:
                // '?' for an option getopt does not know; the message quotes the argument getopt
                // last consumed.
                return UsageError(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    // --help comes before every later check. "vantok decrypt --help" and "vantok --help decrypt"
    // both leave "decrypt" at argv[optind] here, and with no word left the tool's help is shown.
    if (help) return ShowHelp(optind < argc ? argv[optind] : "");
    // After getopt's reordering, argv[optind] is the first non-option word; if there is none, no
    // command was given.
    if (optind >= argc) return UsageError("no command: say encrypt, decrypt or find-key");
    const std::string command = argv[optind++];
    // Reached by a command line such as "vantok -q find-key". main routes find-key only when it is
    // the first word.
    if (command == "find-key") return UsageError("find-key takes its options after it: vantok find-key [OPTION...]");
    if (command != "encrypt" && command != "decrypt") return UsageError("unknown command '" + command + "'");
    o.direction = command == "encrypt" ? vantok::text::Direction::Encrypt : vantok::text::Direction::Decrypt;
    if (keys.empty()) return UsageError("no key: give one with --key N");
    // Counted after deduplication, so encrypt with --key 37 --key 65573 holds one key and passes.
    if (keys.size() > 1 && o.direction == vantok::text::Direction::Encrypt) {
        return UsageError("encrypt takes one key; decrypt takes several, and reads each record under the one that reads it as text");
    }
    o.key = keys.front();
    // o.keys stays empty for a single key. It is filled only when decrypt must choose among
    // several, with o.key then the first of them.
    if (keys.size() > 1) o.keys = std::move(keys);
    // The words left after the command word are the inputs, "-" among them standing for standard
    // input.
    o.files.assign(argv + optind, argv + argc);

    // Checked before "-" is turned into standard output, so -o '' is refused rather than taken as
    // a file name.
    if (o.outputPath && o.outputPath->empty()) return UsageError("an empty output file name");
    // "-" is standard output, as "-" among the inputs is standard input.
    if (o.outputPath == "-") o.outputPath.reset();
    if (null && csv) return UsageError("--null and --csv cannot be used together");
    // Refused whenever any --text is given, because those texts arrive in the locale's character
    // set, not in the files' encoding.
    if (o.encoding && !o.texts.empty()) {
        return UsageError("--encoding names the files' encoding; texts given with --text are in the locale's");
    }
    // Each option tied to --csv is either used with it or refused here, and --null with --csv was
    // refused above.
    if (csv) {
        options.mode = RecordMode::Csv;
        if (options.columns.empty()) return UsageError("--csv needs at least one --column");
        if (!o.texts.empty()) return UsageError("--text cannot be used with --csv");
        // ColumnsProblem is given the header setting, since columns named rather than numbered
        // need a header row; its message becomes the usage error.
        if (auto problem = ColumnsProblem(options.columns, options.header)) return UsageError(*problem);
    } else {
        // Matches only when -c or --columns came before any --column, since columnsGiven holds the
        // first spelling.
        if (columnsGiven == "-c/--columns") {
            return UsageError("-c/--columns needs --csv; the character set is given with --charset");
        }
        if (columnsGiven) return UsageError(*columnsGiven + " needs --csv");
        if (delimiterGiven) return UsageError(*delimiterGiven + " needs --csv");
        if (!options.header) return UsageError("--no-header needs --csv");
        // Without --null the mode keeps ConversionOptions' default.
        if (null) options.mode = RecordMode::Null;
    }
    return o;
}

// main passes the arguments from "find-key" on, so argv[0] is the command and scanning begins at
// argv[1].
std::variant<FindKeyOptions, int> ParseFindKeyOptions(int argc, char** argv) {
    FindKeyOptions o;
    const auto usageError = [](const std::string& message) { return UsageError(message, FindKeyCommandName); };
    // Set explicitly so getopt starts at argv[1] whatever state an earlier scan left.
    optind = 1;
    opterr = 0;
    for (int option; (option = getopt_long(argc, argv, ":n:j:qh", FindKeyOptionTable, nullptr)) != -1;) {
        switch (option) {
            case CharsetOption: {
                const auto model = vantok::TextModelNamed(optarg);
                if (!model) {
                    return usageError(std::string("find-key knows the text of CP949, EUC-KR, UTF-8 and raw bytes, not '") +
                                      optarg + "'");
                }
                o.model = *model;
                // The raw model leaves no charset, as --charset raw does for encrypt and decrypt;
                // otherwise the name is kept as the user spelled it.
                o.charset = *model == vantok::TextModel::Raw ? std::nullopt : std::optional<std::string>(optarg);
                break;
            }
            case 'n': {
                const char* end = optarg + std::strlen(optarg);
                const auto [at, error] = std::from_chars(optarg, end, o.top);
                // Ranges from 1 to 65536, the number of keys there are to list. "3" lists three
                // keys, while "0", "3x" and "70000" are refused.
                if (error != std::errc{} || at != end || o.top == 0 || o.top > 65536) {
                    return usageError(std::string("invalid --top '") + optarg + "': a count from 1 to 65536");
                }
                break;
            }
            case 'j':
                if (!ReadJobs(optarg, o.jobs)) {
                    return usageError(std::string("invalid --jobs '") + optarg + "': " + JobsRange);
                }
                break;
            case 'K':
                o.known = optarg;
                break;
            case 'J':
                o.json = true;
                break;
            case 'q':
                o.quiet = true;
                break;
            case ConstantsOption:
                if (const auto error = ReadConstants(optarg, o.step, FindKeyCommandName)) return *error;
                break;
            case ListCharsetsOption:
                // Lists find-key's own set, FindKeyCharsets, not the set encrypt and decrypt list.
                return ShowCharsets(FindKeyCharsets());
            case 'h':
                // Returns at once because the command is already known, unlike ParseToolOptions,
                // where --help waits for the command word.
                return Show(FindKeyUsage);
            case ':':
                return usageError(std::string("option '") + argv[optind - 1] + "' needs a value");
            default:
                // -c was once find-key's short --charset; encrypt's -c is --columns.
                if (optopt == 'c') {
                    return usageError("find-key has no option -c: give the character set with --charset");
                }
                return usageError(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    o.files.assign(argv + optind, argv + argc);
    return o;
}
