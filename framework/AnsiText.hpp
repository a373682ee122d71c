// Text in the system's 8-bit code page, code page 949 (Korean), read as
// UTF-8: the one conversion the platform-free parts of the framework need
// (stored layouts, error messages). Each back end implements it with its
// platform's converter.
#ifndef FRAMEWORK_ANSITEXT_HPP
#define FRAMEWORK_ANSITEXT_HPP

#include <string>
#include <string_view>

// The UTF-8 text of the code page 949 bytes `bytes`. Each byte that does not
// decode becomes U+FFFD, so that the rest of the text still shows.
std::string Utf8FromAnsi(std::string_view bytes);

#endif  // FRAMEWORK_ANSITEXT_HPP
