/*
 * Reduces a charset name to its upper-case letters and digits, with UHC read as CP949.
 */
#include "charset_name.hpp"

std::optional<std::string> CharsetKey(const std::string& name) {
    std::string key;
    for (const char c : name) {
        if (c == '/') return std::nullopt;
        // Other characters are skipped, so "utf-8" gives "UTF8".
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) key += c;
        if (c >= 'a' && c <= 'z') key += static_cast<char>(c - 'a' + 'A');
    }
    return key == "UHC" ? "CP949" : key;
}

bool NamesUtf8(const std::string& name) {
    return CharsetKey(name) == "UTF8";
}
