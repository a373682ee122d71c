#include "conversion.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <span>
#include <system_error>
#include <utility>

#include "csv.hpp"
#include "failure.hpp"
#include "record_reader.hpp"

namespace {

// Thrown before a read once a strict run has stopped: the input after the
// record that stopped it is never read, so nothing in it (bytes not valid
// in the file's encoding, a read error) is reported after the failure.
struct StoppedBeforeRead {};

}  // namespace

Conversion::Conversion(vantok::text::RecordCipher& cipher, Output& output, ConversionOptions options,
                       Progress& progress)
    : cipher_(cipher), output_(output), options_(std::move(options)), progress_(progress) {}

std::string Conversion::Where(const std::string& name, const std::string& position) {
    return name.empty() ? position : name + ": " + position;
}

void Conversion::ReportFailure(const std::string& where, const std::string& message) {
    std::cerr << "vantok: " << where << ": " << message << '\n';
    recordFailed_ = true;
    if (options_.strict) stopped_ = true;
}

std::string Conversion::Why(const vantok::text::Failure& failure) {
    if (failure.kind == vantok::text::Failure::Kind::LineInText) return failure.message + " (use --null)";
    return failure.message;
}

void Conversion::ReportInvalid(const std::string& name, const std::string& problem) {
    std::cerr << "vantok: " << Where(name.empty() ? "standard input" : name, problem) << '\n';
    inputInvalid_ = true;
    stopped_ = true;
}

std::string_view Conversion::FailedText(std::string_view record) const {
    if (options_.keepFailed) return record;
    // The failure marker: a zero byte on its own line, which no result can
    // hold; for zero-terminated records, an empty record.
    if (options_.mode == RecordMode::Lines) return std::string_view("", 1);
    return {};
}

void Conversion::Unopened(const std::string& name, const std::string& why) {
    std::cerr << "vantok: " << name << ": " << why << '\n';
    inputFailed_ = true;
    if (options_.strict) stopped_ = true;
}

std::optional<std::string> Conversion::ResultProblem(std::string_view result) {
    if (!resultCheck_ || !resultCheck_->FirstInvalid(result)) return std::nullopt;
    return vantok::text::ResultNotIn(resultCheck_->Encoding());
}

bool Conversion::Record(std::string_view text, const std::string& where) {
    std::optional<std::string> error;
    if (auto failure = cipher_.Run(text, result_)) error = Why(*failure);
    else error = ResultProblem(result_);
    if (error) {
        ReportFailure(where, *error);
        PutFailed(text);
        return false;
    }
    output_.Write(result_);
    return true;
}

void Conversion::Text(std::string_view text, std::size_t number) {
    const std::string where = "text " + std::to_string(number);
    try {
        Record(text, where);
        output_.Put(options_.mode == RecordMode::Null ? '\0' : '\n');
    } catch (const std::bad_alloc&) {
        std::cerr << "vantok: " << where << ": out of memory; stopped here\n";
        stopped_ = true;
    }
}

void Conversion::Input(int fd, const std::string& name) {
    try {
        if (options_.mode == RecordMode::Csv) Csv(fd, name);
        else Lines(fd, name);
    } catch (const InvalidInput& e) {
        ReportInvalid(name, e.what());
    } catch (const std::system_error& e) {
        std::cerr << "vantok: " << (name.empty() ? "cannot read the input" : name + ": cannot read") << ": "
                  << e.code().message() << '\n';
        inputFailed_ = true;
        if (options_.strict) stopped_ = true;
    }
}

template <typename Reader>
void Conversion::CheckAsRead(int fd, Reader& reader) {
    // A regular file was checked whole before the run.
    if (check_ == nullptr || IsRegularFile(fd)) return;
    check_->Start();
    reader.OnRead([this](std::string_view piece) {
        if (auto problem = check_->CheckNext(piece)) throw InvalidInput(*problem);
    });
}

void Conversion::Lines(int fd, const std::string& name) {
    const bool lines = options_.mode == RecordMode::Lines;
    // Records are collected as views into the reader's buffer and
    // converted together: before every read that refills the buffer (and
    // may wait for input, so a person typing sees each result at once), and
    // whenever enough have gathered.
    constexpr std::size_t MostAtOnce = 4096;
    ClearBatch();
    std::size_t number = 0;
    RecordReader input(fd, lines ? '\n' : '\0', [&] {
        RunBatch(name);
        if (!GoingOn()) throw StoppedBeforeRead{};
        output_.Flush();
    });
    CheckAsRead(fd, input);
    try {
        std::string_view record;
        bool ended = false;
        bool plain = false;
        while (GoingOn()) {
            if (!input.NextView(record, ended, plain)) break;
            ++number;
            // A line of a file with Windows line breaks ends with CR LF: the
            // CR belongs to the line break, not to the text, and its result
            // ends with CR LF again.
            const bool crlf = lines && ended && !record.empty() && record.back() == '\r';
            if (crlf) record.remove_suffix(1);
            if (views_.empty()) firstNumber_ = number;
            // The reader saw which records may hold a byte the cipher
            // refuses: only those are looked at again.
            if (!plain) suspects_.push_back(views_.size());
            views_.push_back(record);
            crlf_.push_back(crlf);
            if (views_.size() == MostAtOnce) RunBatch(name);
        }
        RunBatch(name);
    } catch (const StoppedBeforeRead&) {
    } catch (const std::bad_alloc&) {
        // Where the conversion stopped: the first record not written.
        const std::size_t at = views_.empty() ? number + 1 : firstNumber_;
        ClearBatch();
        std::cerr << "vantok: " << Where(name, (lines ? "line " : "record ") + std::to_string(at))
                  << ": out of memory; stopped here\n";
        stopped_ = true;
    } catch (...) {
        // A read error: the records before it are converted and written.
        ClearBatch();
        throw;
    }
}

std::string Conversion::BatchWhere(const std::string& name, std::size_t i) const {
    return Where(name, (options_.mode == RecordMode::Lines ? "line " : "record ") + std::to_string(firstNumber_ + i));
}

void Conversion::RunBatch(const std::string& name) {
    if (views_.empty()) return;
    const bool lines = options_.mode == RecordMode::Lines;
    if (cipher_.Encrypts() && !resultCheck_) return EncryptInPlace(name);
    cipher_.RunBatch(views_, results_, suspects_);
    // Results none of which failed, and all valid in the file's encoding
    // where they are checked, are written without looking at them one by one.
    if (results_.failures.empty() && GoingOn() &&
        (!resultCheck_ || resultCheck_->ValidTexts(results_.bytes, results_.offsets) == views_.size())) {
        return WriteResults();
    }
    // Results and failures in record order, as one record at a time would
    // give them; a strict run stops at its first failure.
    auto failure = results_.failures.begin();
    std::size_t checked = 0;  // the results before it pass the check
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < views_.size() && GoingOn(); ++i) {
        bytes += views_[i].size() + 1 + crlf_[i];
        const std::string_view result =
            std::string_view(results_.bytes).substr(results_.offsets[i], results_.offsets[i + 1] - results_.offsets[i]);
        std::optional<std::string> error;
        if (failure != results_.failures.end() && failure->first == i) {
            error = Why(failure->second);
            ++failure;
        } else if (resultCheck_ && i >= checked) {
            // The results from this one on checked at once, up to the first
            // that fails the check.
            checked = i + resultCheck_->ValidTexts(results_.bytes, std::span(results_.offsets).subspan(i));
            if (checked == i) error = ResultProblem(result);
        }
        if (error) {
            ReportFailure(BatchWhere(name, i), *error);
            PutFailed(views_[i]);
        } else {
            output_.Write(result);
        }
        if (crlf_[i]) output_.Put('\r');
        output_.Put(lines ? '\n' : '\0');
    }
    progress_.Advance(views_.size(), bytes);
    ClearBatch();
}

void Conversion::WriteResults() {
    const char end = options_.mode == RecordMode::Lines ? '\n' : '\0';
    const std::size_t count = views_.size();
    std::uint64_t bytes = count;
    std::size_t total = results_.offsets[count] + count;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += views_[i].size() + crlf_[i];
        total += crlf_[i];
    }
    // Results are mostly short: copied 32 bytes at a time, not by a call
    // for each, as far as the results and the room reach; the bytes copied
    // past a result are written over next.
    constexpr std::size_t Chunk = 32;
    char* at = output_.Room(total + Chunk);
    const char* const results = results_.bytes.data();
    const std::size_t resultsSize = results_.bytes.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = results_.offsets[i];
        const std::size_t size = results_.offsets[i + 1] - from;
        if (from + size + Chunk <= resultsSize) {
            for (std::size_t done = 0; done < size; done += Chunk) std::memcpy(at + done, results + from + done, Chunk);
        } else {
            std::memcpy(at, results + from, size);
        }
        at += size;
        if (crlf_[i]) *at++ = '\r';
        *at++ = end;
    }
    output_.Added(total);
    progress_.Advance(count, bytes);
    ClearBatch();
}

void Conversion::EncryptInPlace(const std::string& name) {
    const bool lines = options_.mode == RecordMode::Lines;
    if (!GoingOn()) {
        ClearBatch();
        return;
    }
    const std::size_t count = views_.size();
    std::vector<std::pair<std::size_t, vantok::text::Failure>>& failures = results_.failures;
    cipher_.CheckForEncrypt(views_, suspects_, sizes_, failures);
    // A failed record's place holds what is written for it instead.
    for (const auto& [i, failure] : failures) sizes_[i] = FailedText(views_[i]).size();
    std::size_t total = count;
    for (std::size_t i = 0; i < count; ++i) total += sizes_[i] + crlf_[i];
    char* const start = output_.Room(total);
    char* at = start;
    places_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        places_[i] = at;
        at += sizes_[i];
        if (crlf_[i]) *at++ = '\r';
        *at++ = lines ? '\n' : '\0';
    }
    cipher_.EncryptChecked(places_);
    // Failures in record order, as one record at a time would give them; a
    // strict run stops at its first, which is written with its line end.
    std::size_t done = count;
    for (const auto& [i, failure] : failures) {
        ReportFailure(BatchWhere(name, i), Why(failure));
        const std::string_view text = FailedText(views_[i]);
        std::copy(text.begin(), text.end(), places_[i]);
        if (stopped_) {
            done = i + 1;
            break;
        }
    }
    const char* const end = done < count ? places_[done] : at;
    output_.Added(static_cast<std::size_t>(end - start));
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < done; ++i) bytes += views_[i].size() + 1 + crlf_[i];
    progress_.Advance(count, bytes);
    ClearBatch();
}

std::optional<std::vector<Conversion::Column>> Conversion::ResolveColumns(std::string_view header,
                                                                          const std::string& name) {
    std::vector<Column> columns;
    const std::vector<CsvField> fields = SplitCsvRecord(header, options_.delimiter);
    for (std::size_t k = 0; k < options_.columns.size(); ++k) {
        const std::string& column = options_.columns[k];
        const bool number = std::all_of(column.begin(), column.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (number) {
            const std::size_t index = std::stoul(column) - 1;
            if (options_.header && index >= fields.size()) {
                return ColumnError(name, "no column " + column + ": the header has " + Columns(fields.size()));
            }
            columns.push_back({index, column});
            continue;
        }
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string& inFile = options_.columnsInFile.empty() ? column : options_.columnsInFile[k];
            if (CsvFieldValue(header, fields[i]) == inFile) found.push_back(i);
        }
        if (found.empty()) return ColumnError(name, "no column named '" + column + "' in the header");
        if (found.size() > 1) {
            std::string numbers;
            for (std::size_t i : found) numbers += (numbers.empty() ? "" : ", ") + std::to_string(i + 1);
            return ColumnError(name, "the header names more than one column '" + column + "' (columns " + numbers +
                                         "); give the one meant by its number");
        }
        columns.push_back({found.front(), column});
    }
    // In the order they stand in a record, each once.
    const auto byIndex = [](const Column& a, const Column& b) { return a.index < b.index; };
    const auto sameIndex = [](const Column& a, const Column& b) { return a.index == b.index; };
    std::stable_sort(columns.begin(), columns.end(), byIndex);
    columns.erase(std::unique(columns.begin(), columns.end(), sameIndex), columns.end());
    return columns;
}

std::nullopt_t Conversion::ColumnError(const std::string& name, const std::string& message) {
    Unopened(name.empty() ? "standard input" : name, message + "; nothing of it was written");
    columnsUnresolved_ = true;
    return std::nullopt;
}

std::string Conversion::Columns(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " column" : " columns");
}

void Conversion::Csv(int fd, const std::string& name) {
    std::string lineBreak;
    // Without a header the columns are numbers, known before any record.
    std::optional<std::vector<Column>> columns;
    if (!options_.header) columns = ResolveColumns({}, name);
    const auto chosen = [&columns] { return columns ? std::span<const Column>(*columns) : std::span<const Column>(); };
    // Records are gathered and converted together: before every read (which
    // may wait for input, so a person typing sees each result at once), and
    // whenever enough have gathered.
    ClearCsvBatch();
    CsvReader input(
        fd,
        [&] {
            RunCsvBatch(chosen(), name);
            if (!GoingOn()) throw StoppedBeforeRead{};
            output_.Flush();
        },
        options_.delimiter, options_.utf8);
    CheckAsRead(fd, input);
    std::size_t number = 0;
    try {
        while (GoingOn()) {
            ++number;
            const bool read = input.Next(record_, lineBreak);
            // A byte order mark is not part of the first field: it is
            // written back as it was.
            if (number == 1) output_.Write(input.ByteOrderMarkRead());
            if (!read) break;
            // A blank line has no field to convert: it is written back as it
            // was, as other CSV readers skip it. The header is the first
            // record that is not blank.
            if (!record_.empty() && !columns) {
                RunCsvBatch({}, name);
                columns = ResolveColumns(record_, name);
                if (!columns) return;
                output_.Write(record_);
                output_.Write(lineBreak);
                continue;
            }
            GatherCsvRecord(record_, lineBreak, number, chosen());
            if (csvRecords_.size() >= options_.csvBatchRecords) RunCsvBatch(chosen(), name);
        }
        RunCsvBatch(chosen(), name);
    } catch (const StoppedBeforeRead&) {
    } catch (const std::bad_alloc&) {
        // Where the conversion stopped: the first record not written.
        const std::size_t at = csvRecords_.empty() ? number : csvRecords_.front().number;
        ClearCsvBatch();
        std::cerr << "vantok: " << Where(name, "record " + std::to_string(at)) << ": out of memory; stopped here\n";
        stopped_ = true;
    } catch (...) {
        // A read error or invalid input: the records before it are written.
        ClearCsvBatch();
        throw;
    }
}

void Conversion::ClearCsvBatch() {
    csvText_.clear();
    csvRecords_.clear();
    csvFields_.clear();
    csvValues_.clear();
    suspects_.clear();
    csvMalformed_ = 0;
}

void Conversion::GatherCsvRecord(std::string_view record, std::string_view lineBreak, std::size_t number,
                                 std::span<const Column> columns) {
    const std::size_t begin = csvText_.size();
    const std::size_t first = csvFields_.size();
    csvText_.append(record);
    csvText_.append(lineBreak);
    if (!record.empty()) SplitCsvRecord(record, options_.delimiter, split_);
    const std::size_t fields = record.empty() ? 0 : split_.size();
    // A record too short for a column gathers no field. Each value's place
    // is found before it is stored, which is then done at once: setting its
    // members one by one after would make the copy wait on them.
    if (!record.empty() && fields > columns.back().index) {
        // The values that may hold a zero byte, a LF or a CR: quoted ones,
        // and those of a record holding a zero byte.
        const bool zeroByte = record.find('\0') != std::string_view::npos;
        for (const Column& column : columns) {
            const CsvField& field = split_[column.index];
            if (zeroByte || field.quoted) suspects_.push_back(csvFields_.size());
            std::size_t from = 0;
            std::size_t to = 0;
            if (!field.wellFormed) {
                ++csvMalformed_;
            } else if (field.quoted) {
                from = csvValues_.size();
                AppendCsvFieldValue(csvValues_, record, field);
                to = csvValues_.size();
            } else {
                from = begin + field.begin;
                to = begin + field.end;
            }
            csvFields_.push_back({field, from, to});
        }
    }
    csvRecords_.push_back({begin, record.size(), lineBreak.size(), number, fields, first});
}

std::optional<std::string> Conversion::CsvFieldProblem(std::size_t i, FailureList::iterator& failure,
                                                       std::size_t& checked) {
    const bool failed = failure != results_.failures.end() && failure->first == i;
    const FailureList::iterator own = failed ? failure++ : results_.failures.end();
    // A field with malformed quotes is not converted: what the batch made
    // of it in its place means nothing.
    if (!csvFields_[i].field.wellFormed) return "the field's quotes are malformed";
    if (failed) return Why(own->second);
    if (resultCheck_ && i >= checked) {
        // The results from this one on checked at once, up to the first
        // that fails the check.
        checked = i + resultCheck_->ValidTexts(results_.bytes, std::span(results_.offsets).subspan(i));
        if (checked == i) return ResultProblem(BatchResult(i));
    }
    return std::nullopt;
}

void Conversion::RunCsvBatch(std::span<const Column> columns, const std::string& name) {
    if (csvRecords_.empty()) return;
    const std::size_t count = csvFields_.size();
    views_.clear();
    for (const CsvValue& value : csvFields_) {
        const std::string_view from = value.field.quoted ? csvValues_ : csvText_;
        views_.push_back(from.substr(value.begin, value.end - value.begin));
    }
    cipher_.RunBatch(views_, results_, suspects_);
    // Fields none of which failed, and whose results are all valid in the
    // file's encoding where they are checked, are not looked at one by one.
    const bool allConverted = results_.failures.empty() && csvMalformed_ == 0 &&
                              (!resultCheck_ || resultCheck_->ValidTexts(results_.bytes, results_.offsets) == count);
    csvKept_.assign(count, 0);
    auto failure = results_.failures.begin();
    std::size_t checked = 0;
    std::uint64_t records = 0;
    std::uint64_t bytes = 0;
    for (const CsvPlace& place : csvRecords_) {
        if (!GoingOn()) break;
        const std::string_view record(csvText_.data() + place.begin, place.size);
        const std::string_view lineBreak(csvText_.data() + place.begin + place.size, place.lineBreak);
        if (record.empty()) {
            output_.Write(lineBreak);
            continue;
        }
        // A record too short for a column is kept whole: converting only
        // some of its columns would leave it half in each form.
        if (place.fields <= columns.back().index) {
            ReportFailure(Where(name, "record " + std::to_string(place.number) + " has only " + Columns(place.fields)),
                          "it is written back as it was");
            if (!stopped_) output_.Write(record);
        } else {
            for (std::size_t k = 0; k < columns.size() && !allConverted; ++k) {
                const std::size_t i = place.first + k;
                if (auto error = CsvFieldProblem(i, failure, checked)) {
                    ReportFailure(Where(name, "record " + std::to_string(place.number) + ", column " + columns[k].label),
                                  *error + "; the field keeps its original value");
                    csvKept_[i] = 1;
                }
            }
            if (!stopped_) WriteCsvRecord(place, columns);
        }
        output_.Write(lineBreak);
        ++records;
        bytes += place.size + place.lineBreak;
    }
    progress_.Advance(records, bytes);
    ClearCsvBatch();
}

void Conversion::WriteCsvRecord(const CsvPlace& place, std::span<const Column> columns) {
    const std::string_view record(csvText_.data() + place.begin, place.size);
    csvOut_.clear();
    std::size_t copied = 0;
    for (std::size_t i = place.first; i < place.first + columns.size(); ++i) {
        if (csvKept_[i]) continue;
        const CsvField& field = csvFields_[i].field;
        csvOut_.append(record.substr(copied, field.begin - copied));
        AppendCsvField(csvOut_, BatchResult(i), field.quoted, options_.delimiter, options_.utf8);
        copied = field.end;
    }
    csvOut_.append(record.substr(copied));
    output_.Write(csvOut_);
}
