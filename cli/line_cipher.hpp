// Turns one line of text into one line of result, in either direction, with
// the character set conversions around the library's byte-for-byte cipher.
#ifndef VANTOK_CLI_LINE_CIPHER_HPP
#define VANTOK_CLI_LINE_CIPHER_HPP

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CharsetConverter.hpp"

enum class Direction { Encrypt, Decrypt };

class LineCipher {
public:
    // `textCharset` is the character set lines of text arrive and leave in;
    // `cipherCharset` the one the bytes are enciphered in. Without a cipher
    // character set, bytes pass untouched. Throws std::runtime_error when
    // iconv cannot convert between the two, when the cipher character set's
    // name carries a suffix such as "//IGNORE", and when it encodes text
    // with zero bytes.
    LineCipher(Direction direction, std::int32_t key, const std::string& textCharset,
               const std::optional<std::string>& cipherCharset);

    // Converts one line (without its line break) into `result`. Returns
    // nothing on success, else why the line failed.
    std::optional<std::string> Run(std::string_view line, std::string& result);

private:
    std::optional<std::string> Encrypt(std::string_view line, std::string& result);
    std::optional<std::string> Decrypt(std::string_view line, std::string& result);

    Direction direction_;
    std::int32_t key_;
    std::unique_ptr<CharsetConverter> toCipher_;    // text charset -> cipher charset
    std::unique_ptr<CharsetConverter> fromCipher_;  // cipher charset -> text charset
    std::string scratch_;
};

#endif  // VANTOK_CLI_LINE_CIPHER_HPP
