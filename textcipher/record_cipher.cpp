#include "record_cipher.hpp"

#include <vantok/core/base64.hpp>
#include <vantok/core/batch_cipher.hpp>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vantok::text {
namespace {

// Why `text` did not convert, from where `converter` stopped.
std::string NotConverted(const CharsetConverter& converter, std::string_view text, CharsetConverter::Stop stop) {
    return CharacterNotConverted(text, stop.offset, stop.incomplete, converter.From(), converter.To());
}

// Moves the failures in `more` into `failures`, both in ascending record
// order, keeping that order. No record is in both.
void MergeFailures(std::vector<std::pair<std::size_t, Failure>>& failures,
                   std::vector<std::pair<std::size_t, Failure>>& more) {
    if (more.empty()) return;
    const auto middle = failures.size();
    failures.insert(failures.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    std::inplace_merge(failures.begin(), failures.begin() + static_cast<std::ptrdiff_t>(middle), failures.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Whether `text` holds a zero byte or a line break. Eight bytes at a time:
// records are mostly short, and for them this costs less than a call of
// memchr for each byte sought.
bool HoldsZeroOrLineBreak(std::string_view text) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t lineBreaks = ones * '\n';
    std::uint64_t word;
    if (text.size() < sizeof word) {
        return std::any_of(text.begin(), text.end(), [](char c) { return c == '\0' || c == '\n'; });
    }
    // Nonzero exactly when one of the word's bytes is a zero byte or a line
    // break.
    const auto holds = [&word] {
        return (((word - ones) & ~word) | (((word ^ lineBreaks) - ones) & ~(word ^ lineBreaks))) & (ones << 7);
    };
    // The first 32 bytes as four words, those past the text moved back to
    // end at its end: no branch on the length, which varies from record to
    // record; then the rest, if any.
    const std::size_t last = text.size() - sizeof word;
    std::uint64_t found = 0;
    for (std::size_t at = 0; at < 32; at += sizeof word) {
        std::memcpy(&word, text.data() + std::min(at, last), sizeof word);
        found |= holds();
    }
    for (std::size_t at = 32; at < text.size(); at += sizeof word) {
        std::memcpy(&word, text.data() + std::min(at, last), sizeof word);
        found |= holds();
    }
    return found != 0;
}

// Whether `bytes` hold a zero byte, a LF or a CR anywhere: 16 bytes at a
// time, for the results of a whole batch at once.
bool HoldsZeroOrLineEnd(std::string_view bytes) {
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    __m128i found = zero;
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        found = _mm_or_si128(found, _mm_or_si128(_mm_cmpeq_epi8(block, zero),
                                                 _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
    }
    if (_mm_movemask_epi8(found) != 0) return true;
#endif
    return std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(),
                       [](char c) { return c == '\0' || c == '\n' || c == '\r'; });
}

}  // namespace

RecordCipher::RecordCipher(Direction direction, std::int32_t key, const std::string& textCharset,
                           const std::optional<std::string>& cipherCharset, bool lineBreaksEndRecords,
                           KeyStep step)
    : direction_(direction), key_(key), charsetName_(cipherCharset.value_or("raw bytes")), step_(step),
      lineBreaksEndRecords_(lineBreaksEndRecords) {
    if (!cipherCharset || *cipherCharset == textCharset) return;
    charset_ = std::make_unique<CipherCharset>(*cipherCharset, textCharset);
}

void RecordCipher::ChooseAmongKeys(std::vector<std::int32_t> keys) {
    const std::optional<TextModel> model = TextModelNamed(charsetName_ == "raw bytes" ? "raw" : charsetName_);
    if (!model) {
        throw std::runtime_error("a record is read under the key that reads it as text, and that is known for "
                                 "CP949, EUC-KR, UTF-8 and raw bytes, not " + charsetName_);
    }
    model_ = *model;
    keys_ = std::move(keys);
    key_ = keys_.front();
    otherPlain_.resize(keys_.size() - 1);
}

void RecordCipher::ChooseKeys(std::size_t count, BatchResults& results) {
    failures_.clear();
    auto failed = results.failures.begin();
    for (std::size_t i = 0; i < count; ++i) {
        if (failed != results.failures.end() && failed->first == i) {
            ++failed;
            continue;
        }
        if (refused_[i]) continue;
        const std::size_t start = results.offsets[i];
        const std::size_t length = results.offsets[i + 1] - start;
        // The best score, the key that gives it, and another key that gives
        // it too (keys_.size() for none).
        std::optional<double> best;
        std::size_t chosen = 0;
        std::size_t alike = keys_.size();
        for (std::size_t k = 0; k < keys_.size(); ++k) {
            const std::string_view plain = std::string_view(k == 0 ? results.bytes : otherPlain_[k - 1]).substr(start, length);
            const std::optional<double> score = PlausibleScoreOf(plain, model_);
            if (!score || (best && *score < *best)) continue;
            if (best && *score == *best) {
                alike = std::min(alike, k);
                continue;
            }
            best = score;
            chosen = k;
            alike = keys_.size();
        }
        if (!best) {
            failures_.emplace_back(i, NoKeyReads(charsetName_));
        } else if (alike < keys_.size()) {
            failures_.emplace_back(i, KeysReadAlike(keys_[chosen], keys_[alike]));
        } else if (chosen != 0) {
            std::memcpy(results.bytes.data() + start, otherPlain_[chosen - 1].data() + start, length);
        }
    }
    MergeFailures(results.failures, failures_);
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
    if (direction_ == Direction::Encrypt) EncryptBatch(records, std::nullopt, results);
    else DecryptBatch(records, std::nullopt, results);
}

void RecordCipher::RunBatch(std::span<const std::string_view> records, BatchResults& results,
                            std::span<const std::size_t> suspects) {
    if (direction_ == Direction::Encrypt) EncryptBatch(records, suspects, results);
    else DecryptBatch(records, suspects, results);
}

void RecordCipher::CheckRecords(std::span<const std::string_view> records, Suspects suspects,
                                std::vector<std::pair<std::size_t, Failure>>& failures) {
    failures.clear();
    views_.assign(records.begin(), records.end());
    if (suspects) {
        for (const std::size_t i : *suspects) CheckRecord(i, failures);
    } else {
        for (std::size_t i = 0; i < views_.size(); ++i) CheckRecord(i, failures);
    }
}

void RecordCipher::CheckRecord(std::size_t i, std::vector<std::pair<std::size_t, Failure>>& failures) {
    // The library reads texts up to a zero byte; Run refuses such records
    // first, whatever else is wrong with them, and so does the batch. When
    // records are lines, encrypt then refuses a text that no line could
    // decrypt to.
    // Most records hold nothing refused: one pass tells them apart.
    if (!HoldsZeroOrLineBreak(views_[i]) && !views_[i].ends_with('\r')) return;
    if (views_[i].find('\0') != std::string_view::npos) {
        failures.emplace_back(i, ZeroByteIn(direction_ == Direction::Encrypt ? "text" : "cipher text"));
        views_[i] = {};
    } else if (direction_ == Direction::Encrypt && lineBreaksEndRecords_) {
        if (const LineFault fault = FaultAsLine(views_[i]); fault != LineFault::None) {
            failures.emplace_back(i, TextNotOneLine(fault));
            views_[i] = {};
        }
    }
}

void RecordCipher::PrepareEncrypt(std::span<const std::string_view> records, Suspects suspects,
                                  std::vector<std::pair<std::size_t, Failure>>& failures) {
    CheckRecords(records, suspects, failures);
    if (!charset_) return;
    // Every record's conversion into one string, then views into it; the
    // texts refused above convert as empty ones, and those that do not
    // convert leave nothing.
    ConvertViews(charset_->ToCipher(), TextNotConverted, failures);
    std::size_t start = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        views_[i] = std::string_view(converted_).substr(start, scratchOffsets_[i] - start);
        start = scratchOffsets_[i];
    }
}

void RecordCipher::EncryptBatch(std::span<const std::string_view> records, Suspects suspects,
                                BatchResults& results) {
    PrepareEncrypt(records, suspects, results.failures);
    results.bytes.resize(vantok::EncryptedBatchSize(views_));
    results.offsets.resize(records.size() + 1);
    vantok::EncryptBatch(views_, static_cast<std::uint16_t>(key_), step_, results.bytes, results.offsets);
}

void RecordCipher::CheckForEncrypt(std::span<const std::string_view> records, std::span<const std::size_t> suspects,
                                   std::vector<std::size_t>& sizes,
                                   std::vector<std::pair<std::size_t, Failure>>& failures) {
    PrepareEncrypt(records, suspects, failures);
    // A text too long to encode, which no memory could hold, is refused
    // by EncryptChecked's call before anything is written.
    sizes.resize(views_.size());
    for (std::size_t i = 0; i < views_.size(); ++i) sizes[i] = vantok::EncodedLength(views_[i].size());
}

void RecordCipher::EncryptChecked(std::span<char* const> places) {
    vantok::EncryptBatch(views_, static_cast<std::uint16_t>(key_), step_, places);
}

void RecordCipher::CheckResults(std::size_t count, BatchResults& results) {
    // Each result's checks in the order Run makes them, the conversion
    // last: the results that fail before it convert as empty texts.
    failures_.clear();
    auto zeroByte = results.failures.begin();
    const std::string_view bytes = results.bytes;
    for (std::size_t i = 0; i < count; ++i) {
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
        }
        views_[i] = failure ? std::string_view() : plain;
        if (failure) failures_.emplace_back(i, std::move(*failure));
    }
    results.failures.swap(failures_);
}

void RecordCipher::ConvertViews(CharsetConverter& converter, Failure (*fail)(std::string why),
                                std::vector<std::pair<std::size_t, Failure>>& failures) {
    converted_.clear();
    converter.ConvertEach(views_, converted_, scratchOffsets_, stops_);
    failures_.clear();
    for (const auto& [i, stop] : stops_) failures_.emplace_back(i, fail(NotConverted(converter, views_[i], stop)));
    MergeFailures(failures, failures_);
}

void RecordCipher::DecryptBatch(std::span<const std::string_view> records, Suspects suspects,
                                BatchResults& results) {
    CheckRecords(records, suspects, results.failures);
    results.bytes.resize(vantok::DecryptedBatchSize(views_));
    results.offsets.resize(records.size() + 1);
    refused_.resize(records.size());
    const std::size_t malformed =
        vantok::DecryptBatch(views_, static_cast<std::uint16_t>(key_), step_, results.bytes, results.offsets, refused_);
    if (!keys_.empty()) {
        for (std::size_t k = 1; k < keys_.size(); ++k) {
            otherPlain_[k - 1].resize(results.bytes.size());
            vantok::DecryptBatch(views_, static_cast<std::uint16_t>(keys_[k]), step_, otherPlain_[k - 1],
                                 results.offsets, refused_);
        }
        ChooseKeys(records.size(), results);
    }

    const std::string_view bytes = results.bytes;
    // Results are mostly text: when none of their bytes is a zero byte, a
    // LF or a CR and no record failed before, no result is looked at on its
    // own.
    if (results.failures.empty() && malformed == 0 &&
        !HoldsZeroOrLineEnd(bytes.substr(0, results.offsets[records.size()]))) {
        if (!charset_) return;
        for (std::size_t i = 0; i < records.size(); ++i) {
            views_[i] = bytes.substr(results.offsets[i], results.offsets[i + 1] - results.offsets[i]);
        }
    } else {
        CheckResults(records.size(), results);
        if (!charset_) return;
    }
    ConvertViews(charset_->FromCipher(), [](std::string why) { return ResultNotConverted(why); }, results.failures);
    results.bytes.swap(converted_);
    results.offsets.resize(records.size() + 1);
    results.offsets[0] = 0;
    std::copy(scratchOffsets_.begin(), scratchOffsets_.end(), results.offsets.begin() + 1);
}

}  // namespace vantok::text
