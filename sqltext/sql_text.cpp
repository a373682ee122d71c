/*
 * Enciphers database texts and deciphers cipher texts, passing them through a CipherCharset when
 * one is given. The CipherCharset's first converter turns the database text into the cipher
 * charset before EncryptBytes, and its second turns DecryptBytes' output back into the database
 * charset. Convert turns a converter's stop into a message with a one-based byte position and up
 * to four bytes in hex. Every caller-caused failure is returned as a Failure rather than thrown.
 */
#include "sql_text.hpp"

#include <cstdio>
#include <stdexcept>
#include <vantok/exception.hpp>

#include <vantok/core/byte_text.hpp>

namespace vantok::sql {
namespace {

// "C7 D1" for the up to four bytes from `offset` on.
std::string HexAt(std::string_view bytes, std::size_t offset) {
    std::string hex;
    for (std::size_t i = offset; i < bytes.size() && i < offset + 4; ++i) {
        char two[4];
        // Each pass writes at most a space, two hex digits and the terminator, so four chars fit;
        // the first byte gets no leading space, giving e.g. "C7 D1".
        std::snprintf(two, sizeof two, "%s%02X", hex.empty() ? "" : " ",
                      static_cast<unsigned char>(bytes[i]));
        hex += two;
    }
    return hex;
}

std::optional<std::string> Convert(CharsetConverter& converter, std::string_view text, std::string& out) {
    out.clear();
    const auto stop = converter.Convert(text, out);
    if (!stop) return std::nullopt;
    return std::string(stop->incomplete ? "incomplete character" : "character") + " at byte " +
           std::to_string(stop->offset + 1) + " (bytes " + HexAt(text, stop->offset) +
           ") cannot be converted from " + converter.From() + " to " + converter.To();
}

}  // namespace

namespace {

const std::string& Checked(const std::string& name, const std::string& from) {
    // Returning the name lets the check run inside the member initializer; toCipher_ is declared
    // first, so a bad name throws before either converter is opened.
    CheckCipherCharset(name, from);
    return name;
}

}  // namespace

CipherCharset::CipherCharset(const std::string& name, const std::string& databaseCharset)
    : toCipher_(Checked(name, databaseCharset), databaseCharset), fromCipher_(databaseCharset, name) {}

std::optional<std::string> CipherCharset::ToCipher(std::string_view text, std::string& out) {
    return Convert(toCipher_, text, out);
}

std::optional<std::string> CipherCharset::FromCipher(std::string_view bytes, std::string& out) {
    return Convert(fromCipher_, bytes, out);
}

std::optional<Failure> Encrypt(std::string_view text, std::int32_t key, CipherCharset* charset,
                               std::string& result) {
    // This check comes before any conversion, so a text with a zero byte fails as ZeroByte even if
    // it would also fail to convert.
    if (text.find('\0') != std::string_view::npos) {
        return Failure{Failure::Kind::ZeroByte,
                       "the value holds a zero byte, and a text ends at its first zero byte"};
    }
    if (charset == nullptr) {
        result = EncryptBytes(text, key);
        return std::nullopt;
    }
    std::string converted;
    if (auto error = charset->ToCipher(text, converted)) return Failure{Failure::Kind::Unconvertible, *error};
    result = EncryptBytes(converted, key);
    return std::nullopt;
}

std::optional<Failure> Decrypt(std::string_view cipherText, std::int32_t key, Form form,
                               CipherCharset* charset, std::string& result) {
    std::string plain;
    try {
        // The library signals a malformed cipher text by throwing; it is caught here so the caller
        // gets a Format failure instead.
        plain = DecryptBytes(cipherText, key);
    } catch (const Exception& e) {
        return Failure{Failure::Kind::Format, e.what()};
    }
    // Bytes form returns before the zero-byte and charset checks, so whatever the key yields is
    // handed back unchecked.
    if (form == Form::Bytes) {
        result = std::move(plain);
        return std::nullopt;
    }
    // A wrong key usually yields arbitrary bytes, so a zero byte here is treated as a sign that
    // the result is no text.
    if (plain.find('\0') != std::string::npos) {
        return Failure{Failure::Kind::ZeroByte,
                       "the deciphered text holds a zero byte, so it is no text (wrong key?)"};
    }
    if (charset == nullptr) {
        result = std::move(plain);
        return std::nullopt;
    }
    if (auto error = charset->FromCipher(plain, result)) {
        return Failure{Failure::Kind::Unconvertible,
                       "the deciphered text does not convert back (wrong key?): " + *error};
    }
    return std::nullopt;
}

}  // namespace vantok::sql
