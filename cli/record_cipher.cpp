#include "record_cipher.hpp"

#include <vantok/vantok.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// The bytes of a sequence, as "C7 D1", with the character itself when the
// sequence is UTF-8 text.
std::string Describe(std::string_view bytes, const std::string& charset) {
    std::string hex;
    for (unsigned char b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%s%02X", hex.empty() ? "" : " ", b);
        hex += two;
    }
    std::string description;
    if (charset == "UTF-8") description.append("\"").append(bytes).append("\" (bytes ").append(hex).append(")");
    else description.append("bytes ").append(hex);
    return description;
}

std::size_t Utf8SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Converts `text` into `out`, or says which character did not convert.
std::optional<std::string> ConvertText(CharsetConverter& converter, std::string_view text, std::string& out) {
    out.clear();
    const auto stop = converter.Convert(text, out);
    if (!stop) return std::nullopt;
    const std::size_t guess =
        converter.From() == "UTF-8" ? Utf8SequenceLength(static_cast<unsigned char>(text[stop->offset])) : 2;
    const std::size_t length = std::min(guess, text.size() - stop->offset);
    return std::string(stop->incomplete ? "incomplete character" : "character") + " " +
           Describe(text.substr(stop->offset, length), converter.From()) + " at byte " +
           std::to_string(stop->offset + 1) + " cannot be converted from " + converter.From() + " to " +
           converter.To();
}

// How many bytes a cipher text of a valid length carries: three a group, and
// in the last group one when its third character is "=", two when only its
// fourth is.
std::size_t CarriedByteCount(std::string_view cipher) {
    if (cipher.empty()) return 0;
    const std::string_view last = cipher.substr(cipher.size() - 4);
    const std::size_t lastCount = last[2] == '=' ? 1 : last[3] == '=' ? 2 : 3;
    return (cipher.size() / 4 - 1) * 3 + lastCount;
}

}  // namespace

RecordCipher::RecordCipher(Direction direction, std::int32_t key, const std::string& textCharset,
                           const std::optional<std::string>& cipherCharset, bool lineBreaksEndRecords)
    : direction_(direction), key_(key), lineBreaksEndRecords_(lineBreaksEndRecords) {
    if (!cipherCharset || *cipherCharset == textCharset) return;
    const std::string& name = *cipherCharset;
    // iconv reads "//IGNORE" or "//TRANSLIT" after a name as an order to drop
    // or replace the characters that do not convert; every one of them is an
    // error here.
    if (name.find('/') != std::string::npos) {
        throw std::runtime_error("character set '" + name +
                                 "' refused: suffixes such as //IGNORE and //TRANSLIT would drop or replace "
                                 "characters; give the character set's name alone");
    }
    toCipher_ = std::make_unique<CharsetConverter>(name, textCharset);
    fromCipher_ = std::make_unique<CharsetConverter>(textCharset, name);
    // The library reads a text up to its first zero byte, so a character set
    // that encodes text with zero bytes (UTF-16, UTF-32, UCS-2, ...) would
    // have every text cut short. Such a set already shows it in the letter A.
    std::string probe;
    toCipher_->Convert("A", probe);
    if (probe.find('\0') != std::string::npos) {
        throw std::runtime_error("character set '" + name +
                                 "' refused: it encodes text with zero bytes, and a text ends at its first "
                                 "zero byte");
    }
}

std::optional<std::string> RecordCipher::Run(std::string_view record, std::string& result) {
    // The library reads texts up to a zero byte: one inside a record would
    // silently cut it short.
    if (record.find('\0') != std::string_view::npos) return "the text holds a zero byte";
    return direction_ == Direction::Encrypt ? Encrypt(record, result) : Decrypt(record, result);
}

std::optional<std::string> RecordCipher::Encrypt(std::string_view text, std::string& result) {
    if (toCipher_) {
        if (auto error = ConvertText(*toCipher_, text, scratch_)) return error;
        text = scratch_;
    } else {
        scratch_.assign(text);
    }
    result = ::Encrypt(scratch_.c_str(), key_);
    return std::nullopt;
}

std::optional<std::string> RecordCipher::Decrypt(std::string_view text, std::string& result) {
    // Checked here rather than caught, so that a malformed text costs no
    // exception; the library refuses the same texts with the same message.
    if (text.size() % 4 != 0) return "Base64: Incorrect string format";
    scratch_.assign(text);
    const char* plain = ::Decrypt(scratch_.c_str(), key_);
    const std::string_view bytes(plain);
    if (bytes.size() != CarriedByteCount(text)) {
        return "the result holds a zero byte, so it would be cut short (wrong key?)";
    }
    if (lineBreaksEndRecords_ && bytes.find('\n') != std::string_view::npos) {
        return "the result holds a line break, so it cannot be written as one line (wrong key?)";
    }
    if (fromCipher_) {
        if (auto error = ConvertText(*fromCipher_, bytes, result)) return "the result " + *error + " (wrong key?)";
    } else {
        result.assign(bytes);
    }
    return std::nullopt;
}
