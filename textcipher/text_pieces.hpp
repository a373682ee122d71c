// The text cipher's work on a long text a piece at a time, so that a job
// can stop between pieces and need not hold a long text's every form at
// once: looking for a zero byte, converting between character sets and
// deciphering. A piece is a few milliseconds' work at most.
#ifndef VANTOK_TEXT_PIECES_HPP
#define VANTOK_TEXT_PIECES_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vantok/core/key_step.hpp>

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

// A cipher text deciphered a piece of PieceSize bytes at a time, each
// piece's bytes appended to a string the caller keeps, so that a long
// text's deciphered bytes are not all held at once.
class DecipheredPieces {
public:
    // `size` is PlainTextLength(cipherText).
    DecipheredPieces(std::string_view cipherText, std::size_t size, std::uint16_t key, KeyStep step);

    // Whether the bytes are one piece.
    bool Single() const { return size_ <= PieceSize; }
    // Whether every piece has been deciphered.
    bool Done() const { return done_ == size_; }

    // Appends the next piece's bytes to `out`.
    void Next(std::string& out);
    // Starts again from the first piece.
    void Restart();

private:
    std::string_view cipherText_;
    std::size_t size_;
    std::uint16_t key_;
    KeyStep step_;
    std::size_t done_ = 0;
    std::uint16_t register_;  // the key register at the next piece
};

}  // namespace vantok::text

#endif  // VANTOK_TEXT_PIECES_HPP
