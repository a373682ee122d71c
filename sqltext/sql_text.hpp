// What the SQLite and PostgreSQL functions share: enciphering a database
// text, with or without converting it to another character set first, and
// deciphering a cipher text back into a database text or into bytes. Every
// failure a caller can cause comes back as a message; only running out of
// memory (std::bad_alloc) and a text too long to encode (std::length_error)
// are thrown.
#ifndef VANTOK_SQL_TEXT_HPP
#define VANTOK_SQL_TEXT_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "charset_converter.hpp"

namespace vantok::sql {

// The character set texts are enciphered in, with the conversions between it
// and the character set the database hands texts over in.
class CipherCharset {
public:
    // Throws std::runtime_error, saying why, when the name is empty or has
    // no letter or digit (iconv would read it as the locale's character
    // set), carries an iconv suffix such as "//IGNORE" (which would drop or
    // replace characters), names a set iconv cannot convert to or from, or
    // names a set that encodes text with zero bytes (UTF-16, UTF-32, ...)
    // or does not encode ASCII as its own single bytes (EBCDIC, UTF-7,
    // ISO-2022-KR, ...).
    CipherCharset(const std::string& name, const std::string& databaseCharset);

    const std::string& Name() const { return toCipher_.To(); }

    // Replace `out` with the conversion of `text`; return why it failed.
    std::optional<std::string> ToCipher(std::string_view text, std::string& out);
    std::optional<std::string> FromCipher(std::string_view bytes, std::string& out);

private:
    CharsetConverter toCipher_;
    CharsetConverter fromCipher_;
};

// Why a text could not be enciphered or deciphered.
struct Failure {
    enum class Kind {
        Format,         // a cipher text's length is not a multiple of 4
        ZeroByte,       // a text (to encipher, or deciphered) holds a zero byte
        Unconvertible,  // a character does not convert to or from the charset
    };
    Kind kind;
    std::string message;
};

// Replaces `result` with the cipher text of `text` under `key`, converted to
// `charset` first when there is one. Returns why that could not be done: a
// zero byte in the text (the cipher's texts end at their first one), or a
// character the charset cannot hold.
std::optional<Failure> Encrypt(std::string_view text, std::int32_t key, CipherCharset* charset,
                               std::string& result);

// What Decrypt gives back.
enum class Form {
    Bytes,  // the deciphered bytes as they are
    Text,   // a text: no zero byte, and converted back from `charset` when there is one
};

// Replaces `result` with what `cipherText` deciphers to under `key`. Returns
// why that could not be done: the library's "Base64: Incorrect string
// format" for a length that is not a multiple of 4, or, for a text, a zero
// byte or bytes that do not convert back from `charset` (a wrong key, in
// general). Without a charset, checking the text against the database's own
// encoding is the caller's job.
std::optional<Failure> Decrypt(std::string_view cipherText, std::int32_t key, Form form,
                               CipherCharset* charset, std::string& result);

}  // namespace vantok::sql

#endif  // VANTOK_SQL_TEXT_HPP
