// Finds where the records of a buffer end, and which bytes a record may not
// hold as it is, in one pass over the whole buffer, 64 bytes at a time:
// records are mostly short lines, for which a search of each one's end on
// its own costs more than the search itself.
#ifndef VANTOK_CLI_RECORD_SCAN_HPP
#define VANTOK_CLI_RECORD_SCAN_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Writes the position of each `end` byte in `bytes`, in ascending order, to
// `ends`, which has room for bytes.size() positions, and returns how many
// there are. Appends to `suspects`, in ascending order, the position of
// each other byte that is a zero byte, a line break (LF) or a CR, but for
// a CR directly followed by a LF: the CR of a CR LF line break. A CR that
// is the last byte counts, as what follows it is not known. So a record
// between two ends that holds no suspect holds no zero byte, no LF and no
// CR, but for a CR just before a LF that ends it. `bytes` is shorter than
// 4 GiB.
std::size_t ScanRecords(std::string_view bytes, char end, std::uint32_t* ends, std::vector<std::uint32_t>& suspects);

#endif  // VANTOK_CLI_RECORD_SCAN_HPP
