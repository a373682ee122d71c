// A long cipher text deciphered a piece at a time, as the databases' charset
// decrypt does, against the whole text deciphered at once.
#include "text_pieces.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <vantok/core/base64.hpp>
#include <vantok/core/buffer_cipher.hpp>

namespace vantok::text {
namespace {

// A cipher text that decrypts to `size` bytes, cut from `characters`
// (characters of the alphabet with "=" and characters outside it mixed in):
// its last group padded for `size`, and the group before each piece's end
// "Q===", which a decoder that read it as a last group would take for one
// byte.
std::string CipherTextOf(std::size_t size, const std::string& characters) {
    std::string text = characters.substr(0, EncodedLength(size));
    for (std::size_t end = PieceSize; end < size; end += PieceSize) text.replace(end / 3 * 4 - 4, 4, "Q===");
    if (!text.empty()) {
        static const char* const lastGroupEnds[] = {"AA", "==", "A="};
        text.replace(text.size() - 2, 2, lastGroupEnds[size % 3]);
    }
    return text;
}

// Texts ending on each side of the first and second pieces' ends, under both
// readings of the key step; each piece after the first goes on from the
// register the one before left. Deciphered again after Restart, as a job
// does once it has counted the converted bytes.
TEST(DecipheredPieces, GiveTheWholeTextDecipheredAtOnce) {
    std::mt19937 rng(29);
    const std::vector<std::size_t> sizes = {PieceSize,         PieceSize + 1,    PieceSize + 2,
                                            PieceSize + 3,     2 * PieceSize - 1, 2 * PieceSize + 1};
    const std::string mixed = std::string(Base64Alphabet) + "=@[`{\x80\xff";
    std::string characters(EncodedLength(sizes.back()), '\0');
    for (char& c : characters) c = mixed[rng() % mixed.size()];
    for (const KeyStep step : {LibraryKeyStep, DecimalKeyStep}) {
        for (const std::size_t size : sizes) {
            const std::string cipherText = CipherTextOf(size, characters);
            ASSERT_EQ(PlainTextLength(cipherText), size);
            const auto key = static_cast<std::uint16_t>(rng());
            std::string whole(size, '\0');
            DecryptInto(cipherText, key, {reinterpret_cast<std::uint8_t*>(whole.data()), size}, step);

            DecipheredPieces pieces(cipherText, size, key, step);
            EXPECT_EQ(pieces.Single(), size <= PieceSize) << size << " bytes";
            for (const char* pass : {"first", "after Restart"}) {
                std::string deciphered;
                while (!pieces.Done()) pieces.Next(deciphered);
                ASSERT_TRUE(deciphered == whole)
                    << size << " bytes, multiplier " << step.multiplier << ", " << pass << " pass: first differs at "
                    << std::mismatch(deciphered.begin(), deciphered.end(), whole.begin(), whole.end()).first -
                           deciphered.begin();
                pieces.Restart();
            }
        }
    }
}

}  // namespace
}  // namespace vantok::text
