// The tool's CSV reading and writing on arbitrary files:
// - the byte order mark and the records read, each followed by its line
//   break, are the file again byte for byte, so a run writes back unchanged whatever it leaves alone;
// - a record's fields cover it, delimiter by delimiter, and each well-formed
//   field's value, written as the tool writes it, reads back the same;
// - enciphering every column and deciphering the result gives every
//   field's value back, in as many records;
// each with the delimiter the input's third byte picks (after two of key).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "csv.hpp"
#include "tool_run.hpp"

namespace {

using Values = std::vector<std::string>;

struct Records {
    std::string byteOrderMark;
    std::vector<std::pair<std::string, std::string>> records;  // each with its line break
};

// `bytes` as CsvReader reads them.
Records ReadRecords(std::string_view bytes, char delimiter) {
    const int fd = fuzz::MemoryFile(bytes);
    Records read;
    CsvReader reader(fd, [] {}, delimiter);
    std::string record, lineBreak;
    while (reader.Next(record, lineBreak)) read.records.emplace_back(record, lineBreak);
    read.byteOrderMark = reader.ByteOrderMarkRead();
    close(fd);
    return read;
}

Values FieldValues(std::string_view record, char delimiter) {
    Values values;
    for (const CsvField& field : SplitCsvRecord(record, delimiter)) values.push_back(CsvFieldValue(record, field));
    return values;
}

void CheckFields(std::string_view record, char delimiter) {
    const std::vector<CsvField> fields = SplitCsvRecord(record, delimiter);
    if (fields.empty() || fields.front().begin != 0 || fields.back().end != record.size()) __builtin_trap();
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        if (record[fields[i].end] != delimiter || fields[i + 1].begin != fields[i].end + 1) __builtin_trap();
    }
    for (const CsvField& field : fields) {
        if (!field.wellFormed) continue;
        const std::string value = CsvFieldValue(record, field);
        std::string written;
        AppendCsvField(written, value, field.quoted, delimiter);
        const std::vector<CsvField> again = SplitCsvRecord(written, delimiter);
        if (again.size() != 1 || !again[0].wellFormed || CsvFieldValue(written, again[0]) != value) __builtin_trap();
        // Whatever the field holds, the written field is read as one record.
        const auto reread = ReadRecords(written + "\n", delimiter).records;
        if (reread.size() != 1 || reread[0].first != written) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceReports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return -1;
    std::uint16_t key;
    std::memcpy(&key, data, sizeof key);
    constexpr char Delimiters[] = {',', ';', '\t', '|'};
    const char delimiter = Delimiters[data[2] % sizeof Delimiters];
    const std::string_view file(reinterpret_cast<const char*>(data + 3), size - 3);

    const Records read = ReadRecords(file, delimiter);
    std::string again = read.byteOrderMark;
    std::size_t columns = 0;
    for (const auto& [record, lineBreak] : read.records) {
        again += record;
        again += lineBreak;
        CheckFields(record, delimiter);
        columns = std::max(columns, SplitCsvRecord(record, delimiter).size());
    }
    if (again != file) __builtin_trap();

    // Every column there and back, as records without a header.
    ConversionOptions options;
    options.mode = RecordMode::Csv;
    options.header = false;
    options.delimiter = delimiter;
    for (std::size_t column = 1; column <= std::min<std::size_t>(columns, 8); ++column) {
        options.columns.push_back(std::to_string(column));
    }
    if (options.columns.empty()) return 0;
    const std::string cipher = fuzz::Run(vantok::text::Direction::Encrypt, key, std::nullopt, options, file);
    const std::string back = fuzz::Run(vantok::text::Direction::Decrypt, key, std::nullopt, options, cipher);
    const auto& original = read.records;
    const auto returned = ReadRecords(back, delimiter).records;
    if (returned.size() != original.size()) __builtin_trap();
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (FieldValues(returned[i].first, delimiter) != FieldValues(original[i].first, delimiter)) __builtin_trap();
    }
    return 0;
}
