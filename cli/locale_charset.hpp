#ifndef VANTOK_CLI_LOCALE_CHARSET_HPP
#define VANTOK_CLI_LOCALE_CHARSET_HPP

#include <string>

// The character set of the environment's locale (LC_CTYPE, which this sets
// from the environment). The plain C locale counts as UTF-8, as it does for
// most current tools.
std::string LocaleCharset();

#endif  // VANTOK_CLI_LOCALE_CHARSET_HPP
