// Where a character that does not convert is said to be: its first byte's
// position in the text, counted from 1, whether the text is converted whole
// or a piece at a time.
#include "text_cipher.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vantok::text {
namespace {

class StringRoom : public ResultRoom {
public:
    char* Allocate(std::size_t size) override {
        bytes.resize(size);
        return bytes.data();
    }
    std::string bytes;
};

TEST(UnconvertedCharacter, IsFoundAtItsFirstBytesPosition) {
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::size_t positions[] = {0, 1, 6, PieceSize - 1, PieceSize, PieceSize + 5};
    for (const std::size_t position : positions) {
        const std::string text = std::string(position, 'a') + emoji + "bc";
        CipherCharset charset("CP949", "UTF-8");
        StringRoom room;
        std::string_view result;
        const std::optional<Failure> failure = Encrypt(text, 37, &charset, room, result);
        ASSERT_TRUE(failure.has_value()) << "at " << position;
        EXPECT_EQ(failure->kind, Failure::Kind::Unconvertible);
        EXPECT_EQ(failure->message, "character \"" + emoji + "\" (bytes F0 9F 98 80) at byte " +
                                        std::to_string(position + 1) + " cannot be converted from UTF-8 to CP949");
    }
}

}  // namespace
}  // namespace vantok::text
