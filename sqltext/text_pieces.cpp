/*
 * Splits a text into pieces of at most PieceSize bytes, with `done` counting the bytes already
 * handled; a caller calls repeatedly until `done` reaches the text's size. ConvertPiece marks a
 * piece as last when it reaches the text's end. When a piece that is not last ends inside a
 * character, `done` stops at that character's start so the next piece begins with it. Any other
 * stop becomes a message.
 */
#include "text_pieces.hpp"

#include <cstdio>

namespace vantok::sql {
namespace {

// "C7 D1" for the up to four bytes from `offset` on.
std::string HexAt(std::string_view bytes, std::size_t offset) {
    std::string hex;
    for (std::size_t i = offset; i < bytes.size() && i < offset + 4; ++i) {
        char two[4];
        std::snprintf(two, sizeof two, "%s%02X", hex.empty() ? "" : " ",
                      static_cast<unsigned char>(bytes[i]));
        hex += two;
    }
    return hex;
}

}  // namespace

bool PieceHasZeroByte(std::string_view text, std::size_t& done) {
    const std::string_view piece = text.substr(done, PieceSize);
    done += piece.size();
    return piece.find('\0') != std::string_view::npos;
}

std::optional<std::string> ConvertPiece(CharsetConverter& converter, std::string_view text, std::size_t& done,
                                        std::string& out) {
    const std::string_view piece = text.substr(done, PieceSize);
    const bool last = done + piece.size() == text.size();
    const auto stop = converter.ConvertPiece(piece, last, out);
    if (!stop) {
        done += piece.size();
        return std::nullopt;
    }
    if (stop->incomplete && !last) {
        done += stop->offset;
        return std::nullopt;
    }
    // The stop's offset counts from the piece's start; adding `done` gives the position in the
    // whole text, e.g. done 8 and offset 3 give "byte 12".
    const std::size_t offset = done + stop->offset;
    return std::string(stop->incomplete ? "incomplete character" : "character") + " at byte " +
           std::to_string(offset + 1) + " (bytes " + HexAt(text, offset) + ") cannot be converted from " +
           converter.From() + " to " + converter.To();
}

}  // namespace vantok::sql
