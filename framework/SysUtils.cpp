/*
 * Integer parsing and C-string copies for AnsiString; only StrToInt's error message converts the
 * code-page text to UTF-8.
 */
#include "SysUtils.hpp"

#include <charconv>
#include <cstring>
#include <limits>

#include "AnsiText.hpp"

int StrToInt(const AnsiString& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    bool negative = false;
    // The sign is consumed here, so from_chars sees digits only; for "-12", negative is set and 12
    // is parsed.
    if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';

    // Digits only: from_chars alone would also take a leading minus sign of
    // its own, and a sign must appear once.
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(first, last, magnitude);
    // Rejects an empty digit string, a second sign as in "--5", and trailing text as in "12a".
    const bool digitsOnly = first != last && *first != '-' && *first != '+' && end == last &&
                            error == std::errc{};
    // The magnitude is held in long long, so "-2147483648" negates and passes the range check.
    const long long value = negative ? -magnitude : magnitude;
    if (!digitsOnly || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        throw EConvertError("'" + Utf8FromAnsi(text) + "' is not a valid integer value");
    }
    return static_cast<int>(value);
}

char* StrPCopy(char* dest, const AnsiString& source) {
    std::memcpy(dest, source.data(), source.size());
    dest[source.size()] = '\0';
    return dest;
}

AnsiString StrPas(const char* str) {
    // A null pointer gives an empty string.
    return str == nullptr ? AnsiString{} : AnsiString{str};
}
