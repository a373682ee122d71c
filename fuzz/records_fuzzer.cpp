// The tool's line and zero-terminated records, through a whole run each
// way: every record that encrypt accepts, decrypt gives back byte for byte,
// with its CR LF line break kept; a record encrypt refuses is the failure
// marker both ways; and the output has one record for each of the input's.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tool_run.hpp"

namespace {

struct Record {
    std::string_view text;
    bool crlf;
};

// Splits `bytes` into records as the tool reads them: each ends with `end`
// (the last may lack it); in line mode a CR before the LF belongs to the
// line break.
std::vector<Record> Records(std::string_view bytes, char end) {
    std::vector<Record> records;
    while (!bytes.empty()) {
        const std::size_t at = bytes.find(end);
        std::string_view text = bytes.substr(0, at);
        const bool crlf = end == '\n' && at != std::string_view::npos && text.ends_with('\r');
        if (crlf) text.remove_suffix(1);
        records.push_back({text, crlf});
        if (at == std::string_view::npos) break;
        bytes.remove_prefix(at + 1);
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceReports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return -1;
    // The first byte chooses line or zero-terminated records, and raw bytes
    // or UTF-8 text enciphered as code page 949; the next two, the key.
    const bool lines = (data[0] & 1) == 0;
    const std::optional<std::string> charset =
        (data[0] & 2) != 0 ? std::optional<std::string>("CP949") : std::nullopt;
    std::uint16_t key;
    std::memcpy(&key, data + 1, sizeof key);
    const std::string_view input(reinterpret_cast<const char*>(data + 3), size - 3);

    ConversionOptions options;
    options.mode = lines ? RecordMode::Lines : RecordMode::Null;
    const char end = lines ? '\n' : '\0';
    const std::string cipher = fuzz::Run(vantok::text::Direction::Encrypt, key, charset, options, input);
    const std::string back = fuzz::Run(vantok::text::Direction::Decrypt, key, charset, options, cipher);

    const std::vector<Record> plain = Records(input, end);
    const std::vector<Record> ciphered = Records(cipher, end);
    const std::vector<Record> returned = Records(back, end);
    if (ciphered.size() != plain.size() || returned.size() != plain.size()) __builtin_trap();
    // Every record's output ends with the end byte, even the last.
    if (!cipher.empty() && cipher.back() != end) __builtin_trap();
    // The failure marker: a zero byte alone on a line, or an empty record.
    const std::string_view marker = lines ? std::string_view("\0", 1) : std::string_view();
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (ciphered[i].crlf != plain[i].crlf || returned[i].crlf != plain[i].crlf) __builtin_trap();
        if (ciphered[i].text == marker) {
            if (returned[i].text != marker) __builtin_trap();
        } else if (returned[i].text != plain[i].text) {
            __builtin_trap();
        }
    }
    return 0;
}
