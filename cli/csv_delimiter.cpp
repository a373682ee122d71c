#include "csv_delimiter.hpp"

#include <cstdio>

#include "standalone_bytes.hpp"

namespace {

// The delimiter as a person would type it: a tab as \t, a byte that is not
// printable ASCII by its value.
std::string Shown(char delimiter) {
    const auto byte = static_cast<unsigned char>(delimiter);
    if (delimiter == '\t') return "\\t";
    if (byte > ' ' && byte < 0x7F) return std::string(1, delimiter);
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    return hex;
}

}  // namespace

std::optional<std::string> DelimiterProblem(const std::string& encoding, char delimiter) {
    if (StandaloneBytes(encoding).test(static_cast<unsigned char>(delimiter))) return std::nullopt;
    return "--delimiter '" + Shown(delimiter) + "' cannot separate fields in " + encoding +
           ", where that byte is also part of characters of more than one byte; use ',', ';' or a tab";
}
