// The character sets each command takes, as --list-charsets shows them and
// the bash completion offers them: one list, read from the checks the runs
// themselves make, so that nothing offered is refused.
#ifndef VANTOK_CLI_CHARSET_LIST_HPP
#define VANTOK_CLI_CHARSET_LIST_HPP

#include <string>
#include <vector>

// "raw", which only --charset takes, then the names iconv knows (as
// `iconv -l` lists them) that encrypt and decrypt take for --charset and
// --encoding. Throws std::runtime_error when iconv cannot list them.
std::vector<std::string> ConversionCharsets();

// The names find-key's --charset takes, one spelling of each.
std::vector<std::string> FindKeyCharsets();

// Writes `names`, one a line: the exit status, as Show gives it.
int ShowCharsets(const std::vector<std::string>& names);

#endif  // VANTOK_CLI_CHARSET_LIST_HPP
