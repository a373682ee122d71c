// Which bytes of a character set are characters of their own wherever they
// stand in its text: never the first byte of a longer character, nor any
// later byte of one. Only such a byte can be looked for in the bytes of a
// file as they are (a line break, a quote, a CSV delimiter) without the
// file being read character by character: in code page 932 or Big5 the
// byte of '|' is also the second byte of many characters, in code page 949
// the bytes of the letters, in GB18030 those of the digits.
#ifndef CHARSET_STANDALONE_BYTES_HPP
#define CHARSET_STANDALONE_BYTES_HPP

#include <bitset>
#include <string>

// The bytes that are characters of their own in `charset`, by their value:
// bit b is set when byte b alone converts to a character and no character
// of more than one byte holds it. Found by converting byte sequences of up
// to four bytes with iconv, so it holds for every set iconv knows. Throws
// std::runtime_error when iconv knows no such set.
std::bitset<256> StandaloneBytes(const std::string& charset);

#endif  // CHARSET_STANDALONE_BYTES_HPP
