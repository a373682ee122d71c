#include "sql_text.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vantok/exception.hpp>

#include "byte_text.hpp"

namespace vantok::sql {
namespace {

const std::string& CheckedName(const std::string& name) {
    if (name.empty()) throw std::runtime_error("the character set's name is empty");
    // iconv keeps only letters, digits and "_-.,:/" of a name, and reads
    // what is left when that is nothing as the process's locale character
    // set, which differs from one program to the next: the same call would
    // give different cipher texts in different processes.
    const auto letterOrDigit = [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    if (std::none_of(name.begin(), name.end(), letterOrDigit)) {
        throw std::runtime_error("character set '" + name + "' refused: iconv reads a name without letters or "
                                 "digits as the locale's character set, which differs from program to program");
    }
    if (name.find('/') != std::string::npos) {
        throw std::runtime_error("character set '" + name +
                                 "' refused: suffixes such as //IGNORE and //TRANSLIT would drop or replace "
                                 "characters; give the character set's name alone");
    }
    return name;
}

// "C7 D1" for the up to four bytes from `offset` on.
std::string HexAt(std::string_view bytes, std::size_t offset) {
    std::string hex;
    for (std::size_t i = offset; i < bytes.size() && i < offset + 4; ++i) {
        char two[4];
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

CipherCharset::CipherCharset(const std::string& name, const std::string& databaseCharset)
    : toCipher_(CheckedName(name), databaseCharset), fromCipher_(databaseCharset, name) {
    // A set that encodes text with zero bytes shows it in the letter A; the
    // cipher's texts end at their first zero byte.
    std::string probe;
    toCipher_.Convert("A", probe);
    if (probe.find('\0') != std::string::npos) {
        throw std::runtime_error("character set '" + name +
                                 "' refused: it encodes text with zero bytes, and a text ends at its first "
                                 "zero byte");
    }
}

std::optional<std::string> CipherCharset::ToCipher(std::string_view text, std::string& out) {
    return Convert(toCipher_, text, out);
}

std::optional<std::string> CipherCharset::FromCipher(std::string_view bytes, std::string& out) {
    return Convert(fromCipher_, bytes, out);
}

std::optional<Failure> Encrypt(std::string_view text, std::int32_t key, CipherCharset* charset,
                               std::string& result) {
    if (text.find('\0') != std::string_view::npos) {
        return Failure{Failure::Kind::ZeroByte,
                       "the text holds a zero byte, and a text ends at its first zero byte"};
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
        plain = DecryptBytes(cipherText, key);
    } catch (const Exception& e) {
        return Failure{Failure::Kind::Format, e.what()};
    }
    if (form == Form::Bytes) {
        result = std::move(plain);
        return std::nullopt;
    }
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

bool IsUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;   // overlong
            if (c == 0xED) high = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;   // overlong
            if (c == 0xF4) high = 0x8F;  // past U+10FFFF
        } else {
            return false;
        }
        if (n - i < length || s[i + 1] < low || s[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace vantok::sql
