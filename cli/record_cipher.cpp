#include "record_cipher.hpp"

#include <vantok/vantok.h>

#include "batch_cipher.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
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

// Why `text` did not convert: which character, where.
std::string ConversionFailure(const CharsetConverter& converter, std::string_view text,
                              const CharsetConverter::Stop* stop) {
    const std::size_t guess =
        converter.From() == "UTF-8" ? Utf8SequenceLength(static_cast<unsigned char>(text[stop->offset])) : 2;
    const std::size_t length = std::min(guess, text.size() - stop->offset);
    return std::string(stop->incomplete ? "incomplete character" : "character") + " " +
           Describe(text.substr(stop->offset, length), converter.From()) + " at byte " +
           std::to_string(stop->offset + 1) + " cannot be converted from " + converter.From() + " to " +
           converter.To();
}

// Converts `text` into `out`, or says which character did not convert.
std::optional<std::string> ConvertText(CharsetConverter& converter, std::string_view text, std::string& out) {
    out.clear();
    const auto stop = converter.Convert(text, out);
    if (!stop) return std::nullopt;
    return ConversionFailure(converter, text, &*stop);
}

// Appends the conversion of `text` to `out`, or leaves `out` as it was and
// says which character did not convert.
std::optional<std::string> AppendConverted(CharsetConverter& converter, std::string_view text,
                                           std::string& out) {
    const std::size_t start = out.size();
    const auto stop = converter.Convert(text, out);
    if (!stop) return std::nullopt;
    out.resize(start);
    return ConversionFailure(converter, text, &*stop);
}

constexpr std::string_view ZeroByteInText = "the text holds a zero byte";
constexpr std::string_view ZeroByteInResult =
    "the result holds a zero byte, so it would be cut short (wrong key?)";
constexpr std::string_view LineBreakInResult =
    "the result holds a line break, so it cannot be written as one line (wrong key?)";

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
    if (record.find('\0') != std::string_view::npos) return std::string(ZeroByteInText);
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
        return std::string(ZeroByteInResult);
    }
    if (lineBreaksEndRecords_ && bytes.find('\n') != std::string_view::npos) {
        return std::string(LineBreakInResult);
    }
    if (fromCipher_) {
        if (auto error = ConvertText(*fromCipher_, bytes, result)) return "the result " + *error + " (wrong key?)";
    } else {
        result.assign(bytes);
    }
    return std::nullopt;
}

void RecordCipher::RunBatch(std::span<const std::string_view> records, BatchResults& results) {
    results.failures.clear();
    views_.assign(records.begin(), records.end());
    // The library reads texts up to a zero byte; Run refuses such records
    // first, whatever else is wrong with them, and so does the batch.
    for (std::size_t i = 0; i < views_.size(); ++i) {
        if (views_[i].find('\0') != std::string_view::npos) {
            results.failures.emplace_back(i, ZeroByteInText);
            views_[i] = {};
        }
    }
    if (direction_ == Direction::Encrypt) EncryptBatch(records, results);
    else DecryptBatch(records, results);
}

void RecordCipher::EncryptBatch(std::span<const std::string_view> records, BatchResults& results) {
    std::vector<std::pair<std::size_t, std::string>> failures;
    if (toCipher_) {
        // Every record's conversion into one string, then views into it.
        converted_.clear();
        scratchOffsets_.assign(records.size() + 1, 0);
        auto zeroByte = results.failures.begin();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const bool refused = zeroByte != results.failures.end() && zeroByte->first == i;
            if (refused) ++zeroByte;
            else if (auto error = AppendConverted(*toCipher_, records[i], converted_)) failures.emplace_back(i, *error);
            scratchOffsets_[i + 1] = converted_.size();
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            views_[i] = std::string_view(converted_).substr(scratchOffsets_[i], scratchOffsets_[i + 1] - scratchOffsets_[i]);
        }
        // The two kinds of failure never meet in one record: merge them in order.
        std::vector<std::pair<std::size_t, std::string>> merged;
        std::merge(std::make_move_iterator(results.failures.begin()), std::make_move_iterator(results.failures.end()),
                   std::make_move_iterator(failures.begin()), std::make_move_iterator(failures.end()),
                   std::back_inserter(merged), [](const auto& a, const auto& b) { return a.first < b.first; });
        results.failures = std::move(merged);
    }
    results.bytes.resize(vantok::EncryptedBatchSize(views_));
    results.offsets.resize(records.size() + 1);
    vantok::EncryptBatch(views_, static_cast<std::uint16_t>(key_), results.bytes, results.offsets);
}

void RecordCipher::DecryptBatch(std::span<const std::string_view> records, BatchResults& results) {
    results.bytes.resize(vantok::DecryptedBatchSize(views_));
    results.offsets.resize(records.size() + 1);
    refused_.resize(records.size());
    vantok::DecryptBatch(views_, static_cast<std::uint16_t>(key_), results.bytes, results.offsets, refused_);

    // Each result's checks in the order Run makes them.
    std::vector<std::pair<std::size_t, std::string>> failures;
    auto zeroByte = results.failures.begin();
    const std::string_view bytes = results.bytes;
    if (fromCipher_) {
        converted_.clear();
        scratchOffsets_.assign(records.size() + 1, 0);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string_view plain = bytes.substr(results.offsets[i], results.offsets[i + 1] - results.offsets[i]);
        std::optional<std::string> error;
        if (zeroByte != results.failures.end() && zeroByte->first == i) {
            error = std::move(zeroByte->second);
            ++zeroByte;
        } else if (refused_[i]) {
            error = "Base64: Incorrect string format";
        } else if (plain.find('\0') != std::string_view::npos) {
            error = ZeroByteInResult;
        } else if (lineBreaksEndRecords_ && plain.find('\n') != std::string_view::npos) {
            error = LineBreakInResult;
        } else if (fromCipher_) {
            if (auto failure = AppendConverted(*fromCipher_, plain, converted_)) error = "the result " + *failure + " (wrong key?)";
        }
        if (error) failures.emplace_back(i, std::move(*error));
        if (fromCipher_) scratchOffsets_[i + 1] = converted_.size();
    }
    results.failures = std::move(failures);
    if (fromCipher_) {
        results.bytes.swap(converted_);
        results.offsets.swap(scratchOffsets_);
    }
}
