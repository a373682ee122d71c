// Conversion between the toolkit's Unicode strings and the system's 8-bit
// code page, code page 949 (Korean), through iconv.
#ifndef FRAMEWORK_ANSICODEPAGE_HPP
#define FRAMEWORK_ANSICODEPAGE_HPP

#include <QString>
#include <string_view>

#include "AnsiText.hpp"
#include "SysUtils.hpp"

// The bytes of `text` in code page 949. A character the code page cannot
// hold throws EEncodingError naming it; nothing is ever replaced silently.
AnsiString ToAnsi(const QString& text);

// The characters of the code page 949 bytes `bytes`. Each byte that does not
// decode is shown as U+FFFD, so that the rest of the text still shows.
QString FromAnsi(std::string_view bytes);

#endif  // FRAMEWORK_ANSICODEPAGE_HPP
