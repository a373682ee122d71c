// Conversion between the Win32 API's UTF-16 strings and the system's 8-bit
// code page, code page 949 (Korean), with MultiByteToWideChar and
// WideCharToMultiByte. Code page 949 is named on every call, so that the
// texts cross the same way whatever the system's ANSI code page is.
#ifndef FRAMEWORK_ANSICODEPAGE_HPP
#define FRAMEWORK_ANSICODEPAGE_HPP

#include <string>
#include <string_view>

#include "AnsiText.hpp"
#include "SysUtils.hpp"

// The bytes of `text` in code page 949. A character the code page cannot
// hold throws EEncodingError naming it; nothing is ever replaced silently.
AnsiString AnsiFromWide(std::wstring_view text);

// The characters of the code page 949 bytes `bytes`. Each byte that does not
// decode is shown as U+FFFD, so that the rest of the text still shows.
std::wstring WideFromAnsi(std::string_view bytes);

// UTF-8 and UTF-16, for the framework's own texts (layouts, messages).
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

#endif  // FRAMEWORK_ANSICODEPAGE_HPP
