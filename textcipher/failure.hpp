// Why a text could not be enciphered or deciphered, worded once for every
// front end: the tool, the SQLite and PostgreSQL functions and the Python
// package all report a failure with these messages, so that one failure
// reads the same everywhere.
#ifndef VANTOK_TEXT_FAILURE_HPP
#define VANTOK_TEXT_FAILURE_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantok::text {

struct Failure {
    enum class Kind {
        Format,         // a cipher text's length is not a multiple of 4
        ZeroByte,       // a text (to encipher, or deciphered) holds a zero byte
        Unconvertible,  // a character does not convert to or from the charset
        LineInText,     // a text read as a line would not decrypt to one line
        LineInResult,   // a deciphered text cannot be written as one line
        KeyUnsure,      // of several keys, none reads a cipher text, or two read it alike
    };
    Kind kind;
    std::string message;
};

// The library's "Base64: Incorrect string format".
Failure IncorrectFormat();

// A text handed in holds a zero byte; `what` names it: "text", "cipher text".
std::string ZeroByteMessage(std::string_view what);
Failure ZeroByteIn(std::string_view what);

// A deciphered text holds a zero byte.
Failure ZeroByteInResult();

// Of several keys, none reads a cipher text as plausible text in
// `charset` ("CP949", "raw bytes"); or the keys `a` and `b` read it equally
// well, so that neither can be chosen.
Failure NoKeyReads(std::string_view charset);
Failure KeysReadAlike(std::int32_t a, std::int32_t b);

// A deciphered text is not text in the `encoding` it must be in.
std::string ResultNotIn(std::string_view encoding);

// Which character of `text` did not convert from `from` to `to`, and where:
// 'character "😀" (bytes F0 9F 98 80) at byte 7 cannot be converted from
// UTF-8 to CP949'. The character itself is shown when `from` is UTF-8 and
// the bytes are well-formed, so that the message stays text; otherwise its
// bytes alone. `incomplete`: the text ends inside the character.
std::string CharacterNotConverted(std::string_view text, std::size_t offset, bool incomplete,
                                  const std::string& from, const std::string& to);

// The most bytes of a character CharacterNotConverted shows.
inline constexpr std::size_t MaxCharacterLength = 4;

// The same message from the text's bytes at the character, at least
// MaxCharacterLength of them unless the text ends sooner, and the
// character's offset in the text: for a text not held whole.
std::string CharacterNotConvertedAt(std::string_view character, std::size_t offset, bool incomplete,
                                    const std::string& from, const std::string& to);

// A text to encipher does not convert to the cipher's charset, and a
// deciphered one does not convert back: `why` is CharacterNotConverted's.
Failure TextNotConverted(std::string why);
Failure ResultNotConverted(const std::string& why);

// What a line's text may hold, in both directions alike: no line break,
// which would end the line, and no CR at its end, which would read back as
// part of a CR LF line break.
enum class LineFault { None, LineBreak, EndsWithCarriageReturn };
LineFault FaultAsLine(std::string_view text);
Failure TextNotOneLine(LineFault fault);
Failure ResultNotOneLine(LineFault fault);

}  // namespace vantok::text

#endif  // VANTOK_TEXT_FAILURE_HPP
