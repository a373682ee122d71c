// How iconv reads a character set's name, the one rule for telling two
// names of a set apart and for seeing UTF-8 in a name.
#ifndef CHARSET_CHARSET_NAME_HPP
#define CHARSET_CHARSET_NAME_HPP

#include <optional>
#include <string>

// The name's letters and digits, in upper case (iconv ignores case and the
// punctuation it accepts in names), with UHC read as CP949, glibc's other
// name of that set; nothing when the name carries a suffix such as
// //TRANSLIT or //IGNORE, which makes the conversion iconv's own work.
std::optional<std::string> CharsetKey(const std::string& name);

// Whether the name, iconv knowing it, names UTF-8.
bool NamesUtf8(const std::string& name);

#endif  // CHARSET_CHARSET_NAME_HPP
