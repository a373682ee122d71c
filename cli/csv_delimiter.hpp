// Whether a byte can separate the fields of CSV files in a character set.
// Records are split in the file's bytes as they are read, without reading
// them character by character: the delimiter, like the quote and the line
// breaks, must then be a character of its own wherever it stands. In code
// page 932, Big5, GBK and GB18030 the byte of '|' (and of '@', '\', '^',
// letters) is also the second byte of many characters, in code page 949 the
// bytes of the letters are, so such a delimiter would split fields inside a
// character. The quote, CR, LF, the comma, the semicolon and the tab are
// characters of their own in every set the tool reads files in.
#ifndef VANTOK_CLI_CSV_DELIMITER_HPP
#define VANTOK_CLI_CSV_DELIMITER_HPP

#include <optional>
#include <string>

// Why `delimiter` cannot separate fields in files in `encoding`, if it
// cannot. Throws std::runtime_error when iconv knows no such set.
std::optional<std::string> DelimiterProblem(const std::string& encoding, char delimiter);

#endif  // VANTOK_CLI_CSV_DELIMITER_HPP
