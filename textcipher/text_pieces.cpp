#include "text_pieces.hpp"

#include <algorithm>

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
    // A piece but the last is decoded with the group after it: the decoder
    // reads a text's last group by its padding, and a group inside the
    // cipher text is read without. That group's bytes are dropped.
    const std::string_view text = cipherText_.substr(done_ / 3 * 4, last ? std::string_view::npos : n / 3 * 4 + 4);
    const std::size_t start = out.size();
    out.resize(start + PlainTextLength(text));
    DecryptInto(text, register_, {reinterpret_cast<std::uint8_t*>(out.data() + start), out.size() - start}, step_);
    out.resize(start + n);
    done_ += n;
    if (last) return;
    // The register after the piece: its bytes enciphered again give back
    // its cipher bytes, and the register they leave.
    reenciphered_.resize(CipherTextLength(n));
    register_ = EncryptInto({reinterpret_cast<const std::uint8_t*>(out.data() + start), n}, register_,
                            reenciphered_, step_);
}

void DecipheredPieces::Restart() {
    done_ = 0;
    register_ = key_;
}

}  // namespace vantok::text
