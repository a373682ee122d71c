// The conversion of lines, or of zero-terminated records: read as views
// into the reader's buffer, converted together in batches, and written in
// order, a failed record as the failure marker or as it was read.
#ifndef VANTOK_CLI_LINE_CONVERSION_HPP
#define VANTOK_CLI_LINE_CONVERSION_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_context.hpp"
#include "record_cipher.hpp"

class LineConversion {
public:
    explicit LineConversion(ConversionContext& context) : c_(context) {}

    // Converts a text given on the command line, the `number`th of them.
    void Text(std::string_view text, std::size_t number);
    // Converts all that can be read from `fd`; `name` is empty for standard
    // input. A read error or invalid input is thrown, once the records
    // before it are written.
    void Input(int fd, const std::string& name);

private:
    void ClearBatch() {
        views_.clear();
        crlf_.clear();
        suspects_.clear();
    }
    // Where the batch's record i stands, in messages.
    std::string BatchWhere(const std::string& name, std::size_t i) const;
    // Converts and writes the records gathered so far.
    void RunBatch(const std::string& name);
    // Writes the batch's results, none of which failed, with their line
    // ends.
    void WriteResults();
    // Encrypts them straight into the output, each result in its place
    // between the line ends.
    void EncryptInPlace(const std::string& name);

    ConversionContext& c_;
    std::string result_;
    // Records read but not yet converted: their texts, whether their line
    // ended in CR LF, the number of the first, and those that may hold a
    // zero byte, a LF or a CR, by index.
    std::vector<std::string_view> views_;
    std::vector<std::uint8_t> crlf_;
    std::size_t firstNumber_ = 0;
    std::vector<std::size_t> suspects_;
    vantok::text::RecordCipher::BatchResults results_;
    // Each encrypted record's size in the output and its place there.
    std::vector<std::size_t> sizes_;
    std::vector<char*> places_;
};

#endif  // VANTOK_CLI_LINE_CONVERSION_HPP
