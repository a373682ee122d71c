#include "record_cipher.hpp"

#include <vantok/core/batch_cipher.hpp>

namespace vantok::text {
namespace {

// Appends the conversion of `text` to `out`, or leaves `out` as it was and
// says which character did not convert.
std::optional<std::string> AppendConverted(CharsetConverter& converter, std::string_view text,
                                           std::string& out) {
    const std::size_t start = out.size();
    const auto stop = converter.Convert(text, out);
    if (!stop) return std::nullopt;
    out.resize(start);
    return CharacterNotConverted(text, stop->offset, stop->incomplete, converter.From(), converter.To());
}

}  // namespace

RecordCipher::RecordCipher(Direction direction, std::int32_t key, const std::string& textCharset,
                           const std::optional<std::string>& cipherCharset, bool lineBreaksEndRecords,
                           KeyStep step)
    : direction_(direction), key_(key), step_(step), lineBreaksEndRecords_(lineBreaksEndRecords) {
    if (!cipherCharset || *cipherCharset == textCharset) return;
    charset_ = std::make_unique<CipherCharset>(*cipherCharset, textCharset);
}

std::optional<Failure> RecordCipher::Run(std::string_view record, std::string& result) {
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
            results.failures.emplace_back(i, ZeroByteIn(direction_ == Direction::Encrypt ? "text" : "cipher text"));
            views_[i] = {};
        } else if (direction_ == Direction::Encrypt && lineBreaksEndRecords_) {
            if (const LineFault fault = FaultAsLine(views_[i]); fault != LineFault::None) {
                results.failures.emplace_back(i, TextNotOneLine(fault));
                views_[i] = {};
            }
        }
    }
    if (direction_ == Direction::Encrypt) EncryptBatch(records, results);
    else DecryptBatch(records, results);
}

void RecordCipher::EncryptBatch(std::span<const std::string_view> records, BatchResults& results) {
    if (charset_) {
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
            } else if (auto error = AppendConverted(charset_->ToCipher(), records[i], converted_)) {
                failures_.emplace_back(i, TextNotConverted(std::move(*error)));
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
    vantok::EncryptBatch(views_, static_cast<std::uint16_t>(key_), step_, results.bytes, results.offsets);
}

void RecordCipher::DecryptBatch(std::span<const std::string_view> records, BatchResults& results) {
    results.bytes.resize(vantok::DecryptedBatchSize(views_));
    results.offsets.resize(records.size() + 1);
    refused_.resize(records.size());
    vantok::DecryptBatch(views_, static_cast<std::uint16_t>(key_), step_, results.bytes, results.offsets, refused_);

    // Each result's checks in the order Run makes them.
    failures_.clear();
    auto zeroByte = results.failures.begin();
    const std::string_view bytes = results.bytes;
    if (charset_) {
        converted_.clear();
        scratchOffsets_.assign(records.size() + 1, 0);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string_view plain = bytes.substr(results.offsets[i], results.offsets[i + 1] - results.offsets[i]);
        std::optional<Failure> failure;
        if (zeroByte != results.failures.end() && zeroByte->first == i) {
            failure = std::move(zeroByte->second);
            ++zeroByte;
        } else if (refused_[i]) {
            failure = IncorrectFormat();
        } else if (plain.find('\0') != std::string_view::npos) {
            failure = ZeroByteInResult();
        } else if (const LineFault fault = lineBreaksEndRecords_ ? FaultAsLine(plain) : LineFault::None;
                   fault != LineFault::None) {
            failure = ResultNotOneLine(fault);
        } else if (charset_) {
            if (auto error = AppendConverted(charset_->FromCipher(), plain, converted_)) {
                failure = ResultNotConverted(*error);
            }
        }
        if (failure) failures_.emplace_back(i, std::move(*failure));
        if (charset_) scratchOffsets_[i + 1] = converted_.size();
    }
    results.failures.swap(failures_);
    if (charset_) {
        results.bytes.swap(converted_);
        results.offsets.swap(scratchOffsets_);
    }
}

}  // namespace vantok::text
