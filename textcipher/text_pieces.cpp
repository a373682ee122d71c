#include "text_pieces.hpp"

#include "failure.hpp"

namespace vantok::text {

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
    return CharacterNotConverted(text, done + stop->offset, stop->incomplete, converter.From(), converter.To());
}

}  // namespace vantok::text
