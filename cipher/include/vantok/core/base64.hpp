// The Base64 text form of cipher bytes. The encoder writes standard padded
// Base64 (RFC 4648, section 4, no line breaks). The decoder is lenient: it
// checks only that the length is a multiple of 4, reads every character it
// does not know ("/" and "=" included) as 63, and lets the last group's third
// and fourth characters alone decide whether it carries 1, 2 or 3 bytes.
#ifndef VANTOK_CORE_BASE64_HPP
#define VANTOK_CORE_BASE64_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantok {

inline constexpr std::string_view Base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline constexpr std::string_view IncorrectFormatMessage = "Base64: Incorrect string format";

// The number of characters EncodeBase64 writes for `byteCount` bytes:
// 4 * ceil(byteCount / 3). Valid for byteCount up to MaxEncodableLength.
constexpr std::size_t EncodedLength(std::size_t byteCount) {
    return byteCount / 3 * 4 + (byteCount % 3 != 0 ? 4 : 0);
}
inline constexpr std::size_t MaxEncodableLength = (SIZE_MAX - 4) / 4 * 3;

// Writes the Base64 text of `bytes` into `text`, which holds exactly
// EncodedLength(bytes.size()) characters. Splitting the bytes at multiples of
// 3 and encoding the pieces one after another gives the same text.
void EncodeBase64(std::span<const std::uint8_t> bytes, std::span<char> text);

// Throws vantok::Exception with IncorrectFormatMessage. Kept out of line,
// so that the checks that call it stay small enough to inline.
[[noreturn]] void ThrowIncorrectFormat();

// How many bytes a last group gives: its third character "=" means one
// (whatever the fourth is), else its fourth character "=" means two.
// Counted without branches: a batch of texts of every padding would have
// them guessed wrong a third of the time.
constexpr std::size_t LastGroupByteCount(std::string_view lastGroup) {
    const std::size_t third = lastGroup[2] == '=';
    const std::size_t fourth = lastGroup[3] == '=';
    return 3 - (third | fourth) - third;
}

// The number of bytes `text` decodes to. Throws vantok::Exception with
// IncorrectFormatMessage when its length is not a multiple of 4. Inline:
// every Decrypt asks it.
inline std::size_t DecodedLength(std::string_view text) {
    if (text.size() % 4 != 0) [[unlikely]] ThrowIncorrectFormat();
    if (text.empty()) return 0;
    return (text.size() / 4 - 1) * 3 + LastGroupByteCount(text.substr(text.size() - 4));
}

// Writes the bytes of `text` into `bytes`, which holds exactly
// DecodedLength(text) bytes; `text` must have passed DecodedLength. The
// output may start at the same address as the text (decoding in place).
void DecodeBase64(std::string_view text, std::span<std::uint8_t> bytes);

}  // namespace vantok

#endif  // VANTOK_CORE_BASE64_HPP
