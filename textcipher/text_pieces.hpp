// The text cipher's work on a long text a piece at a time, so that a job
// can stop between pieces: looking for a zero byte and converting between
// character sets. A piece is a few milliseconds' work at most.
#ifndef VANTOK_TEXT_PIECES_HPP
#define VANTOK_TEXT_PIECES_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "charset_converter.hpp"

namespace vantok::text {

// Bytes in a piece: ~5 ms of enciphering, ~10 ms of conversion. A multiple
// of 3, so that the Base64 texts of enciphered pieces follow each other.
inline constexpr std::size_t PieceSize = std::size_t{3} << 20;

// Whether the piece of `text` at `done` holds a zero byte; `done` moves past
// the piece.
bool PieceHasZeroByte(std::string_view text, std::size_t& done);

// Converts the piece of `text` at `done` with `converter`, which was
// restarted for `text` and has converted the pieces before, and appends it
// to `out`. `done` moves past what converted: a character the piece ends
// inside waits for the next one. Returns why the text does not convert, at
// a byte counted from its start (CharacterNotConverted).
std::optional<std::string> ConvertPiece(CharsetConverter& converter, std::string_view text, std::size_t& done,
                                        std::string& out);

}  // namespace vantok::text

#endif  // VANTOK_TEXT_PIECES_HPP
