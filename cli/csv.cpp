#include "csv.hpp"

#include <algorithm>
#include <utility>

std::vector<CsvField> SplitCsvRecord(std::string_view record) {
    std::vector<CsvField> fields;
    std::size_t at = 0;
    for (;;) {
        CsvField field{at, at, false, true};
        if (at < record.size() && record[at] == '"') {
            field.quoted = true;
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
            field.wellFormed = closed && (i == record.size() || record[i] == ',');
            if (!field.wellFormed && closed) i = std::min(record.find(',', i), record.size());
            field.end = i;
        } else {
            field.end = std::min(record.find(',', at), record.size());
        }
        fields.push_back(field);
        if (field.end >= record.size()) return fields;
        at = field.end + 1;  // past the comma
    }
}

std::string CsvFieldValue(std::string_view record, const CsvField& field) {
    const std::string_view raw = record.substr(field.begin, field.end - field.begin);
    if (!field.quoted) return std::string(raw);
    std::string value;
    const std::size_t last = raw.size() > 1 && raw.back() == '"' ? raw.size() - 1 : raw.size();
    for (std::size_t i = 1; i < last; ++i) {
        value += raw[i];
        if (raw[i] == '"' && i + 1 < last && raw[i + 1] == '"') ++i;
    }
    return value;
}

void AppendCsvField(std::string& out, std::string_view value, bool quote) {
    quote = quote || value.find_first_of(",\"\r\n") != std::string_view::npos;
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

CsvReader::CsvReader(int fd, std::function<void()> beforeRead) : lines_(fd, '\n', std::move(beforeRead)) {}

namespace {

// Whether a record's bytes, read up to `text`'s end, stop inside a quoted
// field, by the grammar SplitCsvRecord follows: a quote opens a field only
// at the field's start, and inside one a doubled quote stands for a quote.
// A quote anywhere else is an ordinary byte (unquoted field) or a malformed
// tail (after a closing quote), and never makes the record run on.
// `inQuotes` says whether `text` starts inside a quoted field.
bool EndsInsideQuotes(std::string_view text, bool inQuotes) {
    enum { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuoted } state = inQuotes ? Quoted : FieldStart;
    for (char c : text) {
        switch (state) {
            case FieldStart: state = c == '"' ? Quoted : c == ',' ? FieldStart : Unquoted; break;
            case Unquoted:
            case AfterQuoted:
                if (c == ',') state = FieldStart;
                break;
            case Quoted:
                if (c == '"') state = QuoteInQuoted;
                break;
            case QuoteInQuoted: state = c == '"' ? Quoted : c == ',' ? FieldStart : AfterQuoted; break;
        }
    }
    return state == Quoted;
}

}  // namespace

bool CsvReader::Next(std::string& record, std::string& lineBreak) {
    record.clear();
    lineBreak.clear();
    bool ended = false;
    if (!lines_.Next(record, ended)) return false;
    // A record that stops inside a quoted field has a line break inside
    // that field: the next line continues it.
    bool inQuotes = EndsInsideQuotes(record, false);
    while (inQuotes && ended) {
        bool more = false;
        if (!lines_.Next(line_, more)) break;
        record += '\n';
        record += line_;
        inQuotes = EndsInsideQuotes(line_, true);
        ended = more;
    }
    if (ended) {
        const bool crlf = !record.empty() && record.back() == '\r' && !inQuotes;
        if (crlf) record.pop_back();
        lineBreak = crlf ? "\r\n" : "\n";
    }
    return true;
}
