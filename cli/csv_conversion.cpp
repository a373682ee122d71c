#include "csv_conversion.hpp"

#include <new>
#include <variant>

std::optional<std::vector<ChosenColumn>> CsvConversion::Resolve(std::optional<std::string_view> header,
                                                                const std::string& name) {
    auto columns = ResolveColumns(c_.options.columns, c_.options.columnsInFile, header, c_.options.delimiter);
    if (auto* chosen = std::get_if<std::vector<ChosenColumn>>(&columns)) return std::move(*chosen);
    c_.report.ColumnsUnresolved(name, std::get<std::string>(columns));
    return std::nullopt;
}

void CsvConversion::Input(int fd, const std::string& name) {
    std::string lineBreak;
    // Without a header the columns are numbers, known before any record.
    std::optional<std::vector<ChosenColumn>> columns;
    if (!c_.options.header) columns = Resolve(std::nullopt, name);
    const auto chosen = [&columns] {
        return columns ? std::span<const ChosenColumn>(*columns) : std::span<const ChosenColumn>();
    };
    // Records are gathered and converted together: before every read (which
    // may wait for input, so a person typing sees each result at once), and
    // whenever enough have gathered.
    ClearCsvBatch();
    CsvReader input(
        fd,
        [&] {
            RunCsvBatch(chosen(), name);
            if (!c_.GoingOn()) throw StoppedBeforeRead{};
            c_.output.Flush();
        },
        c_.options.delimiter, c_.options.utf8);
    c_.CheckAsRead(fd, input);
    std::size_t number = 0;
    try {
        while (c_.GoingOn()) {
            ++number;
            const bool read = input.Next(record_, lineBreak);
            // A byte order mark is not part of the first field: it is
            // written back as it was.
            if (number == 1) c_.output.Write(input.ByteOrderMarkRead());
            if (!read) break;
            // A blank line has no field to convert: it is written back as it
            // was, as other CSV readers skip it. The header is the first
            // record that is not blank.
            if (!record_.empty() && !columns) {
                RunCsvBatch({}, name);
                columns = Resolve(record_, name);
                if (!columns) return;
                c_.output.Write(record_);
                c_.output.Write(lineBreak);
                continue;
            }
            GatherCsvRecord(record_, lineBreak, number, chosen());
            if (csvRecords_.size() >= c_.options.csvBatchRecords) RunCsvBatch(chosen(), name);
        }
        RunCsvBatch(chosen(), name);
    } catch (const StoppedBeforeRead&) {
    } catch (const std::bad_alloc&) {
        // Where the conversion stopped: the first record not written.
        const std::size_t at = csvRecords_.empty() ? number : csvRecords_.front().number;
        ClearCsvBatch();
        c_.report.OutOfMemory(FailureReport::Where(name, "record " + std::to_string(at)));
    } catch (...) {
        // A read error or invalid input: the records before it are written.
        ClearCsvBatch();
        throw;
    }
}

void CsvConversion::ClearCsvBatch() {
    csvText_.clear();
    csvRecords_.clear();
    csvFields_.clear();
    csvValues_.clear();
    suspects_.clear();
    csvMalformed_ = 0;
}

void CsvConversion::GatherCsvRecord(std::string_view record, std::string_view lineBreak, std::size_t number,
                                 std::span<const ChosenColumn> columns) {
    const std::size_t begin = csvText_.size();
    const std::size_t first = csvFields_.size();
    csvText_.append(record);
    csvText_.append(lineBreak);
    if (!record.empty()) SplitCsvRecord(record, c_.options.delimiter, split_);
    const std::size_t fields = record.empty() ? 0 : split_.size();
    // A record too short for a column gathers no field. Each value's place
    // is found before it is stored, which is then done at once: setting its
    // members one by one after would make the copy wait on them.
    if (!record.empty() && fields > columns.back().index) {
        // The values that may hold a zero byte, a LF or a CR: quoted ones,
        // and those of a record holding a zero byte.
        const bool zeroByte = record.find('\0') != std::string_view::npos;
        for (const ChosenColumn& column : columns) {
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

std::optional<std::string> CsvConversion::CsvFieldProblem(std::size_t i, FailureList::iterator& failure,
                                                       std::size_t& checked) {
    const bool failed = failure != results_.failures.end() && failure->first == i;
    const FailureList::iterator own = failed ? failure++ : results_.failures.end();
    // A field with malformed quotes is not converted: what the batch made
    // of it in its place means nothing.
    if (!csvFields_[i].field.wellFormed) return "the field's quotes are malformed";
    if (failed) return FailureReport::Why(own->second);
    if (c_.resultCheck && i >= checked) {
        // The results from this one on checked at once, up to the first
        // that fails the check.
        checked = i + c_.resultCheck->ValidTexts(results_.bytes, std::span(results_.offsets).subspan(i));
        if (checked == i) return c_.ResultProblem(BatchResult(i));
    }
    return std::nullopt;
}

void CsvConversion::RunCsvBatch(std::span<const ChosenColumn> columns, const std::string& name) {
    if (csvRecords_.empty()) return;
    const std::size_t count = csvFields_.size();
    views_.clear();
    for (const CsvValue& value : csvFields_) {
        const std::string_view from = value.field.quoted ? csvValues_ : csvText_;
        views_.push_back(from.substr(value.begin, value.end - value.begin));
    }
    c_.cipher.RunBatch(views_, results_, suspects_);
    // Fields none of which failed, and whose results are all valid in the
    // file's encoding where they are checked, are not looked at one by one.
    const bool allConverted = results_.failures.empty() && csvMalformed_ == 0 &&
                              (!c_.resultCheck || c_.resultCheck->ValidTexts(results_.bytes, results_.offsets) == count);
    csvKept_.assign(count, 0);
    auto failure = results_.failures.begin();
    std::size_t checked = 0;
    std::uint64_t records = 0;
    std::uint64_t bytes = 0;
    for (const CsvPlace& place : csvRecords_) {
        if (!c_.GoingOn()) break;
        const std::string_view record(csvText_.data() + place.begin, place.size);
        const std::string_view lineBreak(csvText_.data() + place.begin + place.size, place.lineBreak);
        if (record.empty()) {
            c_.output.Write(lineBreak);
            continue;
        }
        // A record too short for a column is kept whole: converting only
        // some of its columns would leave it half in each form.
        if (place.fields <= columns.back().index) {
            const std::string shortRecord = "record " + std::to_string(place.number) + " has only ";
            c_.report.Record(FailureReport::Where(name, shortRecord + ColumnCount(place.fields)),
                             "it is written back as it was");
            if (!c_.report.Stopped()) c_.output.Write(record);
        } else {
            for (std::size_t k = 0; k < columns.size() && !allConverted; ++k) {
                const std::size_t i = place.first + k;
                if (auto error = CsvFieldProblem(i, failure, checked)) {
                    const std::string field = "record " + std::to_string(place.number) + ", column " + columns[k].label;
                    c_.report.Record(FailureReport::Where(name, field),
                                     *error + "; the field keeps its original value");
                    csvKept_[i] = 1;
                }
            }
            if (!c_.report.Stopped()) WriteCsvRecord(place, columns);
        }
        c_.output.Write(lineBreak);
        ++records;
        bytes += place.size + place.lineBreak;
    }
    c_.progress.Advance(records, bytes);
    ClearCsvBatch();
}

void CsvConversion::WriteCsvRecord(const CsvPlace& place, std::span<const ChosenColumn> columns) {
    const std::string_view record(csvText_.data() + place.begin, place.size);
    csvOut_.clear();
    std::size_t copied = 0;
    for (std::size_t i = place.first; i < place.first + columns.size(); ++i) {
        if (csvKept_[i]) continue;
        const CsvField& field = csvFields_[i].field;
        csvOut_.append(record.substr(copied, field.begin - copied));
        AppendCsvField(csvOut_, BatchResult(i), field.quoted, c_.options.delimiter, c_.options.utf8);
        copied = field.end;
    }
    csvOut_.append(record.substr(copied));
    c_.output.Write(csvOut_);
}
