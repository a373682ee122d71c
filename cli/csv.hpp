// CSV as RFC 4180 describes it: records of comma-separated fields, fields
// quoted with '"' when they hold commas, quotes (doubled) or line breaks,
// or with another byte in the commas' place (';', a tab), as csvkit's
// --delimiter reads them;
// records ending with CR LF, LF or, as Python's csv module and spreadsheets
// read them, a CR alone. A record is kept as the bytes it has in
// the file, with each field's place in them, so that everything but the
// fields being converted can be written back byte for byte.
#ifndef VANTOK_CLI_CSV_HPP
#define VANTOK_CLI_CSV_HPP

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record_reader.hpp"

struct CsvField {
    std::size_t begin;  // the field's bytes in the record, quotes included
    std::size_t end;
    bool quoted;
    bool wellFormed;  // false for an unclosed quote or bytes after a closing quote
};

// Splits a record (without its line break) into its fields, which
// `delimiter` separates. An empty record has one empty field.
std::vector<CsvField> SplitCsvRecord(std::string_view record, char delimiter = ',');
// The same into `fields`, whose memory is kept from record to record.
void SplitCsvRecord(std::string_view record, char delimiter, std::vector<CsvField>& fields);

// The field's value: without its quotes, with doubled quotes made single.
std::string CsvFieldValue(std::string_view record, const CsvField& field);
// Appends the field's value to `out`.
void AppendCsvFieldValue(std::string& out, std::string_view record, const CsvField& field);

// Appends `value` as a field: quoted when `quote` is set, the value holds
// the delimiter, a quote or a line break, or, in a UTF-8 file (`utf8`), it
// starts with a byte order mark.
void AppendCsvField(std::string& out, std::string_view value, bool quote, char delimiter = ',', bool utf8 = true);

// Reads whole records: a line break inside a quoted field belongs to the
// field, not to the end of the record. In a UTF-8 file a byte order mark
// before the first record is set apart before the record is read, so that
// a quote right after it opens a quoted field; in a file in another
// encoding its bytes are text (in code page 949 they are two characters'
// worth).
class CsvReader {
public:
    // `utf8`: whether the file is in UTF-8, where a byte order mark is
    // looked for.
    CsvReader(int fd, std::function<void()> beforeRead, char delimiter = ',', bool utf8 = true);

    // Reads the next record into `record`, without the line break that ends
    // it, which goes into `lineBreak` ("\r\n", "\n", "\r", or "" when the
    // input ends without one). Returns false at the end of the input. Throws
    // like RecordReader::Next.
    bool Next(std::string& record, std::string& lineBreak);

    // The byte order mark before the first record, or nothing; known once
    // Next has been called.
    std::string_view ByteOrderMarkRead() const;

    // As RecordReader::OnRead.
    void OnRead(std::function<void(std::string_view)> afterRead) { lines_.OnRead(std::move(afterRead)); }

private:
    // Where a record's bytes stand, by the grammar SplitCsvRecord follows: a
    // quote opens a field only at the field's start, and inside one a
    // doubled quote stands for a quote. A quote anywhere else is an ordinary
    // byte (unquoted field) or a malformed tail (after a closing quote).
    enum State { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuoted };
    State Step(State state, char c) const;

    // Reads the next part of a line into line_ (a byte order mark before
    // the first set apart); false at the end of the input.
    bool ReadPart();
    // The line break of a record that ends at the CR before at_.
    std::string_view EndAtCr();

    RecordReader lines_;
    char delimiter_;
    // The part of a line being read (up to an LF, or as much of the line as
    // one read brought) and where its unread bytes start: a line may hold
    // several records ended by a CR alone, and a file whose lines all end
    // so is one line, which is never held whole.
    std::string line_;
    std::size_t at_ = 0;
    bool ended_ = false;     // whether line_ ended with an LF
    bool lineOpen_ = false;  // whether line_ has bytes, or its LF, still to read
    bool lookForMark_;  // whether the first part, which a byte order mark may start, is still to read
    bool byteOrderMark_ = false;
};

#endif  // VANTOK_CLI_CSV_HPP
