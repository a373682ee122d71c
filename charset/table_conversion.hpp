// Conversion between two code pages (code_page.hpp) through their tables,
// with the same results and stops as iconv's.
#ifndef CHARSET_TABLE_CONVERSION_HPP
#define CHARSET_TABLE_CONVERSION_HPP

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset_converter.hpp"
#include "code_page.hpp"

// Appends the conversion of `text` to `out`; where it stops, as
// CharsetConverter::Convert says. The sets are stateless, so a text cut
// into pieces converts piece by piece with nothing carried over. From
// UTF-8, and from a set of pairs into UTF-8, it takes a vector pass where
// the processor has one, unless `vectorPass` is false: the loop alone
// gives the same, and tests check both.
std::optional<CharsetConverter::Stop> ConvertByTables(const CodePage& from, const CodePage& to,
                                                      std::string_view text, std::string& out, bool vectorPass = true);

// The bytes ConvertEachByTables may write converting `texts`.
std::size_t RoomToConvert(std::span<const std::string_view> texts);

// Converts each of `texts` into `out`, as CharsetConverter::ConvertEach
// says, through `room`, RoomToConvert bytes long, then appended to `out`
// in one piece.
void ConvertEachByTables(const CodePage& from, const CodePage& to, std::span<const std::string_view> texts,
                         unsigned char* room, std::string& out, std::vector<std::size_t>& ends,
                         std::vector<std::pair<std::size_t, CharsetConverter::Stop>>& stops);

#endif  // CHARSET_TABLE_CONVERSION_HPP
