#include "text_pieces.hpp"

#include <algorithm>
#include <span>

#include <vantok/core/buffer_cipher.hpp>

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

DecipheredPieces::DecipheredPieces(std::string_view cipherText, std::size_t size, std::uint16_t key, KeyStep step)
    : cipherText_(cipherText), size_(size), key_(key), step_(step), register_(key) {}

void DecipheredPieces::Next(std::string& out) {
    const std::size_t n = std::min(PieceSize, size_ - done_);
    const bool last = done_ + n == size_;
    const std::size_t start = out.size();
    out.resize(start + n);
    const std::span<std::uint8_t> bytes{reinterpret_cast<std::uint8_t*>(out.data() + start), n};
    // A piece but the last is a whole number of groups from inside the cipher
    // text, none of them read as padding; the last ends with the text's last
    // group, which is read by its padding.
    const std::string_view text = cipherText_.substr(done_ / 3 * 4, last ? std::string_view::npos : n / 3 * 4);
    if (last) {
        DecryptInto(text, register_, bytes, step_);
    } else {
        register_ = DecryptGroupsInto(text, register_, bytes, step_);
    }
    done_ += n;
}

void DecipheredPieces::Restart() {
    done_ = 0;
    register_ = key_;
}

}  // namespace vantok::text
