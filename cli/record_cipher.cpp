#include "record_cipher.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "base64.hpp"
#include "batch_cipher.hpp"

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
// A line's CR before its LF belongs to the line break, so a line's text
// cannot end with one: written out, it would read back without it.
constexpr std::string_view CarriageReturnEndsResult =
    "the result ends with a carriage return, which would read back as part of the line break (wrong key?)";

}  // namespace

RecordCipher::RecordCipher(Direction direction, std::int32_t key, const std::string& textCharset,
                           const std::optional<std::string>& cipherCharset, bool lineBreaksEndRecords)
    : direction_(direction), key_(key), lineBreaksEndRecords_(lineBreaksEndRecords) {
    if (!cipherCharset || *cipherCharset == textCharset) return;
    CheckCipherCharset(*cipherCharset, textCharset);
    toCipher_ = std::make_unique<CharsetConverter>(*cipherCharset, textCharset);
    fromCipher_ = std::make_unique<CharsetConverter>(textCharset, *cipherCharset);
}

std::optional<std::string> RecordCipher::Run(std::string_view record, std::string& result) {
    // One record is a batch of one: the same checks, in the same order.
    const std::string_view records[] = {record};
    RunBatch(records, single_);
    if (!single_.failures.empty()) return std::move(single_.failures.front().second);
    result.assign(single_.bytes, single_.offsets[0], single_.offsets[1] - single_.offsets[0]);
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
    if (toCipher_) {
        // Every record's conversion into one string, then views into it;
        // the failures, zero bytes and characters that do not convert, in
        // record order.
        converted_.clear();
        scratchOffsets_.assign(records.size() + 1, 0);
        failures_.clear();
        auto zeroByte = results.failures.begin();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (zeroByte != results.failures.end() && zeroByte->first == i) {
                failures_.push_back(std::move(*zeroByte++));
            } else if (auto error = AppendConverted(*toCipher_, records[i], converted_)) {
                failures_.emplace_back(i, std::move(*error));
            }
            scratchOffsets_[i + 1] = converted_.size();
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            views_[i] = std::string_view(converted_).substr(scratchOffsets_[i], scratchOffsets_[i + 1] - scratchOffsets_[i]);
        }
        results.failures.swap(failures_);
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
    failures_.clear();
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
            error = vantok::IncorrectFormatMessage;
        } else if (plain.find('\0') != std::string_view::npos) {
            error = ZeroByteInResult;
        } else if (lineBreaksEndRecords_ && plain.find('\n') != std::string_view::npos) {
            error = LineBreakInResult;
        } else if (lineBreaksEndRecords_ && plain.ends_with('\r')) {
            error = CarriageReturnEndsResult;
        } else if (fromCipher_) {
            if (auto failure = AppendConverted(*fromCipher_, plain, converted_)) error = "the result " + *failure + " (wrong key?)";
        }
        if (error) failures_.emplace_back(i, std::move(*error));
        if (fromCipher_) scratchOffsets_[i + 1] = converted_.size();
    }
    results.failures.swap(failures_);
    if (fromCipher_) {
        results.bytes.swap(converted_);
        results.offsets.swap(scratchOffsets_);
    }
}
