// The command line of vantok's commands, read into what each run needs:
// encrypt and decrypt (ToolOptions), find-key (FindKeyOptions). The help,
// the version and usage errors are handled here; a run starts from options
// that are known to be whole and consistent.
#ifndef VANTOK_CLI_OPTIONS_HPP
#define VANTOK_CLI_OPTIONS_HPP

#include <getopt.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <vantok/core/find_keys.hpp>

#include "conversion.hpp"
#include "text_cipher.hpp"

// `vantok encrypt` and `vantok decrypt`.
struct ToolOptions {
    vantok::text::Direction direction = vantok::text::Direction::Encrypt;
    std::int32_t key = 0;
    // decrypt --key given more than once: every key, in order, each record
    // read under the one that reads it as text (RecordCipher::ChooseAmongKeys).
    std::vector<std::int32_t> keys;
    vantok::KeyStep step = vantok::LibraryKeyStep;  // --constants
    std::optional<std::string> charset;     // none: raw bytes
    std::optional<std::string> encoding;    // the files' encoding; none: the locale's
    std::vector<std::string> texts;         // --text, in order
    std::optional<std::string> outputPath;  // none: standard output
    ConversionOptions conversion;
    bool quiet = false;  // no progress
    std::size_t jobs = 0;  // threads converting batches; 0: one per processor the tool may run on
    std::vector<std::string> files;
};

// `vantok find-key`.
struct FindKeyOptions {
    std::optional<std::string> charset = "CP949";  // none: raw bytes
    vantok::TextModel model = vantok::TextModel::Cp949;
    std::size_t top = 5;
    std::optional<std::string> known;
    vantok::KeyStep step = vantok::LibraryKeyStep;  // --constants
    bool json = false;
    bool quiet = false;  // no progress
    std::size_t jobs = 0;  // threads trying keys; 0: one per processor the tool may run on
    std::vector<std::string> files;
};

// The options, or the exit status when there is no run: the help or the
// version was shown, or a usage error reported.
std::variant<ToolOptions, int> ParseToolOptions(int argc, char** argv);
// `argv[0]` is "find-key".
std::variant<FindKeyOptions, int> ParseFindKeyOptions(int argc, char** argv);

// Shows the help of `command` (encrypt, decrypt, find-key), or the tool's
// own for none or "help"; an unknown command is a usage error.
int ShowHelp(std::string_view command);
// `vantok help [COMMAND]`; `argv[0]` is "help".
int HelpCommand(int argc, char** argv);

// The long options each command takes, as getopt_long reads them, without
// the table's terminating entry.
std::span<const option> ToolLongOptions();
std::span<const option> FindKeyLongOptions();

#endif  // VANTOK_CLI_OPTIONS_HPP
