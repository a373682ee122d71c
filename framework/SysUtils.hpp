// The framework's error classes and string routines.
//
// AnsiString is text in the system's 8-bit code page (code page 949), the
// form in which the window's texts cross to 8-bit code. Exception messages
// are UTF-8.
#ifndef FRAMEWORK_SYSUTILS_HPP
#define FRAMEWORK_SYSUTILS_HPP

#include <stdexcept>
#include <string>

using AnsiString = std::string;

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that does not convert to the type asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A character that the 8-bit code page cannot hold.
class EEncodingError : public Exception {
public:
    using Exception::Exception;
};

// A stored form layout that cannot be read or bound.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// The 32-bit integer that `text` spells with an optional sign and decimal
// digits, nothing else. Anything else, or a value outside the 32-bit range,
// throws EConvertError: "'text' is not a valid integer value".
int StrToInt(const AnsiString& text);

// Copies `source` and a terminating zero byte into `dest`, which must hold
// source.size() + 1 bytes. Returns dest.
char* StrPCopy(char* dest, const AnsiString& source);

// The text at `str` up to its terminating zero byte, copied.
AnsiString StrPas(const char* str);

#endif  // FRAMEWORK_SYSUTILS_HPP
