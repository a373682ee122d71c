#include "record_cipher.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <vantok/core/base64.hpp>
#include <vantok/core/batch_cipher.hpp>

#include "utf8.hpp"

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

// Why `text` did not convert: which character, where.
std::string ConversionFailure(const CharsetConverter& converter, std::string_view text,
                              const CharsetConverter::Stop* stop) {
    const std::size_t guess =
        converter.From() == "UTF-8" ? Utf8LeadLength(static_cast<unsigned char>(text[stop->offset])) : 2;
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
// What a line's text may hold, in both directions alike: no line break,
// which would end the line, and no CR at its end, which would read back as
// part of a CR LF line break. A text that encrypt takes as a line decrypts
// to a result that can be written as one.
enum class LineFault { None, LineBreak, EndsWithCarriageReturn };

LineFault FaultAsLine(std::string_view text) {
    if (text.find('\n') != std::string_view::npos) return LineFault::LineBreak;
    if (text.ends_with('\r')) return LineFault::EndsWithCarriageReturn;
    return LineFault::None;
}

std::string_view TextFaultMessage(LineFault fault) {
    return fault == LineFault::LineBreak
               ? "the text holds a line break, so its result would not decrypt to one line (use --null)"
               : "the text ends with a carriage return, so its result would not decrypt to one line: the CR "
                 "would read back as part of the line break (use --null)";
}

std::string_view ResultFaultMessage(LineFault fault) {
    return fault == LineFault::LineBreak
               ? "the result holds a line break, so it cannot be written as one line (wrong key?)"
               : "the result ends with a carriage return, which would read back as part of the line break "
                 "(wrong key?)";
}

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
    // first, whatever else is wrong with them, and so does the batch. When
    // records are lines, encrypt then refuses a text that no line could
    // decrypt to.
    for (std::size_t i = 0; i < views_.size(); ++i) {
        if (views_[i].find('\0') != std::string_view::npos) {
            results.failures.emplace_back(i, ZeroByteInText);
            views_[i] = {};
        } else if (direction_ == Direction::Encrypt && lineBreaksEndRecords_) {
            if (const LineFault fault = FaultAsLine(views_[i]); fault != LineFault::None) {
                results.failures.emplace_back(i, TextFaultMessage(fault));
                views_[i] = {};
            }
        }
    }
    if (direction_ == Direction::Encrypt) EncryptBatch(records, results);
    else DecryptBatch(records, results);
}

void RecordCipher::EncryptBatch(std::span<const std::string_view> records, BatchResults& results) {
    if (toCipher_) {
        // Every record's conversion into one string, then views into it;
        // the failures, texts refused above and characters that do not
        // convert, in record order.
        converted_.clear();
        scratchOffsets_.assign(records.size() + 1, 0);
        failures_.clear();
        auto refused = results.failures.begin();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (refused != results.failures.end() && refused->first == i) {
                failures_.push_back(std::move(*refused++));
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
        } else if (const LineFault fault = lineBreaksEndRecords_ ? FaultAsLine(plain) : LineFault::None;
                   fault != LineFault::None) {
            error = ResultFaultMessage(fault);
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
