#include "csv.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The place of the first `delimiter` in `record` from `i` on, or its size.
// Without a memchr call: fields are mostly short.
std::size_t DelimiterFrom(std::string_view record, std::size_t i, char delimiter) {
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(delimiter);
    for (; i + 16 <= record.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record.data() + i));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found));
    }
#endif
    while (i < record.size() && record[i] != delimiter) ++i;
    return i;
}

}  // namespace

std::vector<CsvField> SplitCsvRecord(std::string_view record, char delimiter) {
    std::vector<CsvField> fields;
    SplitCsvRecord(record, delimiter, fields);
    return fields;
}

void SplitCsvRecord(std::string_view record, char delimiter, std::vector<CsvField>& fields) {
    fields.clear();
    const auto delimiterFrom = [record, delimiter](std::size_t i) { return DelimiterFrom(record, i, delimiter); };
    std::size_t at = 0;
    for (;;) {
        if (at < record.size() && record[at] == '"') {
            std::size_t i = at + 1;
            bool closed = false;
            while (i < record.size()) {
                if (record[i] != '"') {
                    ++i;
                } else if (i + 1 < record.size() && record[i + 1] == '"') {
                    i += 2;
                } else {
                    closed = true;
                    ++i;
                    break;
                }
            }
            const bool wellFormed = closed && (i == record.size() || record[i] == delimiter);
            if (!wellFormed && closed) i = delimiterFrom(i);
            fields.push_back({at, i, true, wellFormed});
        } else {
            fields.push_back({at, delimiterFrom(at), false, true});
        }
        if (fields.back().end >= record.size()) return;
        at = fields.back().end + 1;  // past the delimiter
    }
}

std::string CsvFieldValue(std::string_view record, const CsvField& field) {
    std::string value;
    AppendCsvFieldValue(value, record, field);
    return value;
}

void AppendCsvFieldValue(std::string& out, std::string_view record, const CsvField& field) {
    const std::string_view raw = record.substr(field.begin, field.end - field.begin);
    if (!field.quoted) {
        out.append(raw);
        return;
    }
    const std::size_t last = raw.size() > 1 && raw.back() == '"' ? raw.size() - 1 : raw.size();
    for (std::size_t i = 1; i < last; ++i) {
        out += raw[i];
        if (raw[i] == '"' && i + 1 < last && raw[i + 1] == '"') ++i;
    }
}

namespace {

// Whether `value` holds `delimiter`, a quote, a CR or a LF. Eight bytes at a
// time, not find_first_of, which calls memchr for each byte: values are
// mostly short.
bool HoldsDelimiterQuoteOrLineEnd(std::string_view value, char delimiter) {
    if (value.empty()) return false;
    constexpr std::uint64_t ones = 0x0101010101010101;
    // Nonzero exactly when one of the word's bytes is `byte`.
    const auto holds = [](std::uint64_t word, char byte) {
        const std::uint64_t x = word ^ (ones * static_cast<unsigned char>(byte));
        return (x - ones) & ~x & (ones << 7);
    };
    const auto special = [&](std::uint64_t word) {
        return holds(word, delimiter) | holds(word, '"') | holds(word, '\r') | holds(word, '\n');
    };
    std::uint64_t word = ones * static_cast<unsigned char>(value[0]);
    if (value.size() < sizeof word) {
        // The word filled up with the first byte again, which adds nothing.
        std::memcpy(&word, value.data(), value.size());
        return special(word) != 0;
    }
    // The last word ends at the value's end, over bytes already looked at.
    std::uint64_t found = 0;
    for (std::size_t at = 0; at < value.size(); at += sizeof word) {
        std::memcpy(&word, value.data() + std::min(at, value.size() - sizeof word), sizeof word);
        found |= special(word);
    }
    return found != 0;
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view value, bool quote, char delimiter, bool utf8) {
    // In a UTF-8 file a value that starts with a byte order mark is quoted
    // too: as the file's first field, unquoted, it would be read back as the
    // file's mark and lose it.
    quote = quote || HoldsDelimiterQuoteOrLineEnd(value, delimiter) || (utf8 && value.starts_with("\xEF\xBB\xBF"));
    if (!quote) {
        out.append(value);
        return;
    }
    out += '"';
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

namespace {

// A UTF-8 byte order mark, as spreadsheets put before a CSV file.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

CsvReader::CsvReader(int fd, std::function<void()> beforeRead, char delimiter, bool utf8)
    : lines_(fd, '\n', std::move(beforeRead)), delimiter_(delimiter), lookForMark_(utf8) {}

CsvReader::State CsvReader::Step(State state, char c) const {
    switch (state) {
        case FieldStart: return c == '"' ? Quoted : c == delimiter_ ? FieldStart : Unquoted;
        case Unquoted:
        case AfterQuoted: return c == delimiter_ ? FieldStart : state;
        case Quoted: return c == '"' ? QuoteInQuoted : Quoted;
        case QuoteInQuoted: return c == '"' ? Quoted : c == delimiter_ ? FieldStart : AfterQuoted;
    }
    return state;
}

bool CsvReader::ReadPart() {
    if (!lines_.NextPart(line_, ended_)) return false;
    at_ = 0;
    if (lookForMark_) {
        lookForMark_ = false;
        // A byte order mark may come in more than one read, from a pipe.
        std::string more;
        while (!ended_ && line_.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(line_) &&
               lines_.NextPart(more, ended_)) {
            line_ += more;
        }
        if (std::string_view(line_).starts_with(ByteOrderMark)) {
            byteOrderMark_ = true;
            at_ = ByteOrderMark.size();
        }
    }
    return true;
}

bool CsvReader::Next(std::string& record, std::string& lineBreak) {
    record.clear();
    lineBreak.clear();
    State state = FieldStart;
    for (;;) {
        if (!lineOpen_) {
            // At the end of the input, the record read so far ends it
            // without a line break.
            if (!ReadPart()) return !record.empty();
            lineOpen_ = true;
        }
        // Outside quotes a CR ends the record: with the LF after it, as CR
        // LF, or alone, as in files from old Macintosh programs. Most
        // records hold no quote: outside quotes and without one up to the
        // first CR in the part, or to the end of its line, the record ends
        // there. A part that ends inside a line is stepped through, so that
        // the next part goes on in the state its last byte left.
        std::size_t from = at_;
        if (state != Quoted) {
            const std::size_t cr = std::min(line_.find('\r', at_), line_.size());
            if ((cr < line_.size() || ended_) &&
                std::string_view(line_).substr(at_, cr - at_).find('"') == std::string_view::npos) {
                from = cr;
                state = Unquoted;
            }
        }
        for (std::size_t i = from; i < line_.size(); ++i) {
            if (line_[i] == '\r' && state != Quoted) {
                record.append(line_, at_, i - at_);
                at_ = i + 1;
                lineBreak.assign(EndAtCr());
                return true;
            }
            state = Step(state, line_[i]);
        }
        record.append(line_, at_, std::string::npos);
        lineOpen_ = false;
        if (!ended_) continue;  // the line goes on in the next part
        // A line break inside a quoted field belongs to the field: the next
        // line continues the record. At the end of the input the quote is
        // left unclosed, and the field is malformed.
        if (state != Quoted || !ReadPart()) {
            lineBreak.assign(1, '\n');  // not = "\n", which GCC 12 warns about wrongly (-Wrestrict)
            return true;
        }
        record += '\n';
        lineOpen_ = true;
    }
}

std::string_view CsvReader::EndAtCr() {
    if (at_ < line_.size()) return "\r";
    // The CR ends the part: with the LF that ended its line, or, where the
    // part ended with a read, with an LF that starts the next part.
    lineOpen_ = false;
    if (ended_) return "\r\n";
    if (!ReadPart()) return "\r";
    if (line_.empty() && ended_) return "\r\n";
    lineOpen_ = true;
    return "\r";
}

std::string_view CsvReader::ByteOrderMarkRead() const { return byteOrderMark_ ? ByteOrderMark : std::string_view(); }
