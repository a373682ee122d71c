// What every vantok command shares at its edges: the exit statuses, usage
// errors and the help it shows.
#ifndef VANTOK_CLI_USAGE_HPP
#define VANTOK_CLI_USAGE_HPP

#include <string>
#include <string_view>

// Exit statuses. encrypt and decrypt fail when a record or an input fails,
// the output is lost or memory runs out; find-key when no plausible key is
// found, the texts fit the other key step, or the input is lost.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// The commands' names as their usage errors point to their help.
inline constexpr std::string_view ToolCommand = "vantok";
inline constexpr std::string_view FindKeyCommandName = "vantok find-key";

// Reports a usage error of `command` on standard error, with where to read
// more, and returns ExitUsage.
int UsageError(const std::string& message, std::string_view command = ToolCommand);

// Writes the help or the version: ExitSuccess, or ExitFailure when the
// output fails, as it does for any other result.
int Show(const char* text);

#endif  // VANTOK_CLI_USAGE_HPP
