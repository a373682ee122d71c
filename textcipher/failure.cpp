/*
 * Builds each failure the text front ends report: a Failure::Kind and a message assembled from the
 * names, keys and offsets handed in. Every function returns a fresh value and keeps no state, so
 * calls may come in any order. The conversion messages go through CharacterNotConvertedAt. It
 * shows a character as quoted text only when the source is UTF-8 and the bytes are well-formed,
 * and otherwise as hex bytes through Hex.
 */
#include "failure.hpp"

#include <cstdio>

#include <vantok/core/base64.hpp>

#include "utf8.hpp"

namespace vantok::text {
namespace {

// "C7 D1" for `bytes`.
std::string Hex(std::string_view bytes) {
    std::string hex;
    for (unsigned char b : bytes) {
        // Four chars hold a separating space, two digits and snprintf's terminating zero; the
        // space is left out only while hex is still empty, before the first byte.
        char two[4];
        std::snprintf(two, sizeof two, "%s%02X", hex.empty() ? "" : " ", b);
        hex += two;
    }
    return hex;
}

}  // namespace

Failure IncorrectFormat() {
    return {Failure::Kind::Format, std::string(IncorrectFormatMessage)};
}

std::string ZeroByteMessage(std::string_view what) {
    return "the " + std::string(what) + " holds a zero byte, and a text ends at its first zero byte";
}

Failure ZeroByteIn(std::string_view what) {
    return {Failure::Kind::ZeroByte, ZeroByteMessage(what)};
}

Failure ZeroByteInResult() {
    return {Failure::Kind::ZeroByte, "the result holds a zero byte, so it would be cut short (wrong key?)"};
}

Failure NoKeyReads(std::string_view charset) {
    return {Failure::Kind::KeyUnsure, "none of the keys reads it as text in " + std::string(charset)};
}

Failure KeysReadAlike(std::int32_t a, std::int32_t b) {
    return {Failure::Kind::KeyUnsure,
            "keys " + std::to_string(a) + " and " + std::to_string(b) + " read it equally well"};
}

std::string ResultNotIn(std::string_view encoding) {
    return "the result is not valid " + std::string(encoding) + " (wrong key?)";
}

std::string CharacterNotConverted(std::string_view text, std::size_t offset, bool incomplete,
                                  const std::string& from, const std::string& to) {
    // The rest of the text from offset on becomes the character's bytes and whatever follows them;
    // an offset past the text's end makes substr throw std::out_of_range.
    return CharacterNotConvertedAt(text.substr(offset), offset, incomplete, from, to);
}

std::string CharacterNotConvertedAt(std::string_view character, std::size_t offset, bool incomplete,
                                    const std::string& from, const std::string& to) {
    // The character's length: known from its first byte in UTF-8, taken as
    // two bytes (a double-byte set's) otherwise.
    const bool utf8 = from == "UTF-8";
    // character[0] is read unchecked, so character must not be empty; the substr below caps guess
    // at the bytes left, so a text ending inside a character shows only what it holds.
    const std::size_t guess = utf8 ? Utf8LeadLength(static_cast<unsigned char>(character[0])) : 2;
    const std::string_view bytes = character.substr(0, guess);
    std::string message = incomplete ? "incomplete character " : "character ";
    if (utf8 && IsUtf8(bytes)) message.append("\"").append(bytes).append("\" (bytes ").append(Hex(bytes)).append(")");
    else message.append("bytes ").append(Hex(bytes));
    // offset counts from zero and the message from one: a character at offset 6 is reported at
    // byte 7.
    return message + " at byte " + std::to_string(offset + 1) + " cannot be converted from " + from + " to " + to;
}

Failure TextNotConverted(std::string why) {
    return {Failure::Kind::Unconvertible, std::move(why)};
}

Failure ResultNotConverted(const std::string& why) {
    return {Failure::Kind::Unconvertible, "the result's " + why + " (wrong key?)"};
}

LineFault FaultAsLine(std::string_view text) {
    // A line break anywhere wins over a trailing CR, so "a\nb\r" gives LineBreak.
    if (text.find('\n') != std::string_view::npos) return LineFault::LineBreak;
    if (text.ends_with('\r')) return LineFault::EndsWithCarriageReturn;
    return LineFault::None;
}

Failure TextNotOneLine(LineFault fault) {
    // Any fault but LineBreak, None included, gets the carriage-return wording, so this is meant
    // for a fault FaultAsLine actually found.
    return {Failure::Kind::LineInText,
            fault == LineFault::LineBreak
                ? "the text holds a line break, so its result would not decrypt to one line"
                : "the text ends with a carriage return, so its result would not decrypt to one line: the CR "
                  "would read back as part of the line break"};
}

Failure ResultNotOneLine(LineFault fault) {
    // As in TextNotOneLine, anything but LineBreak takes the carriage-return message.
    return {Failure::Kind::LineInResult,
            fault == LineFault::LineBreak
                ? "the result holds a line break, so it cannot be written as one line (wrong key?)"
                : "the result ends with a carriage return, which would read back as part of the line break "
                  "(wrong key?)"};
}

}  // namespace vantok::text
