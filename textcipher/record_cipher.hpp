// Turns short texts, records (the tool's lines, zero-terminated records or
// CSV fields), into their results, in either direction, with the character
// set conversions around the library's byte-for-byte cipher; many at once
// through the library's batch calls.
#ifndef VANTOK_TEXT_RECORD_CIPHER_HPP
#define VANTOK_TEXT_RECORD_CIPHER_HPP

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vantok/core/find_keys.hpp>

#include "failure.hpp"
#include "text_cipher.hpp"

namespace vantok::text {

class RecordCipher {
public:
    // `textCharset` is the character set texts arrive and leave in;
    // `cipherCharset` the one the bytes are enciphered in. Without a cipher
    // character set, bytes pass untouched. `lineBreaksEndRecords` says that
    // each record is one line: encrypt refuses a text, and decrypt a result,
    // that holds a line break or ends with a CR. `step` is the reading of
    // the key step's constants (key_step.hpp). Throws
    // std::runtime_error when the cipher character set cannot carry texts
    // whole (CipherCharset) or iconv cannot convert between the two.
    RecordCipher(Direction direction, std::int32_t key, const std::string& textCharset,
                 const std::optional<std::string>& cipherCharset, bool lineBreaksEndRecords,
                 KeyStep step = LibraryKeyStep);

    bool Encrypts() const { return direction_ == Direction::Encrypt; }

    // Decrypts each record under whichever of `keys` (the constructor's
    // own key among them, or not) reads it as plausible text in the cipher
    // character set, by key finding's measure (PlausibleScoreOf), the best
    // score winning; a record that none reads, or that two read with the
    // best score alike, fails. Throws std::runtime_error when key finding
    // has no model of the cipher character set's text.
    void ChooseAmongKeys(std::vector<std::int32_t> keys);

    // Converts one record into `result`. Returns nothing on success, else
    // why the record failed.
    std::optional<Failure> Run(std::string_view record, std::string& result);

    // The results of RunBatch: result i is bytes[offsets[i], offsets[i + 1]).
    // `failures` names the records that failed, by index in ascending order,
    // with the failure Run would give; their results mean nothing.
    struct BatchResults {
        std::string bytes;
        std::vector<std::size_t> offsets;
        std::vector<std::pair<std::size_t, Failure>> failures;
    };

    // Converts many records at once, each exactly as Run would. Short
    // texts' cipher chains then run side by side, and no record costs a
    // call into the library of its own.
    void RunBatch(std::span<const std::string_view> records, BatchResults& results);
    // The same, for a caller that knows which records may hold a zero byte,
    // a LF or a CR (the tool sees them as it splits lines): `suspects` names
    // them, by index in ascending order. The others are taken to hold none
    // and are not looked at again.
    void RunBatch(std::span<const std::string_view> records, BatchResults& results,
                  std::span<const std::size_t> suspects);

    // Encryption in two steps, for a caller that places each result itself
    // (the tool writes them straight into its output, between their line
    // ends). CheckForEncrypt checks and converts the records as RunBatch
    // does, and gives each result's size (0 for a record that failed) and
    // the failures as RunBatch gives them. EncryptChecked then writes result
    // i at places[i], nothing for a failed record; the records must not
    // change in between. `suspects` as for RunBatch.
    void CheckForEncrypt(std::span<const std::string_view> records, std::span<const std::size_t> suspects,
                         std::vector<std::size_t>& sizes, std::vector<std::pair<std::size_t, Failure>>& failures);
    void EncryptChecked(std::span<char* const> places);

private:
    // The records that may hold a zero byte, a LF or a CR: those named, or
    // without a list, every one.
    using Suspects = std::optional<std::span<const std::size_t>>;
    // Refuses the records that no result could be made of; leaves views_
    // holding the others and an empty text in place of each refused one.
    void CheckRecords(std::span<const std::string_view> records, Suspects suspects,
                      std::vector<std::pair<std::size_t, Failure>>& failures);
    void CheckRecord(std::size_t i, std::vector<std::pair<std::size_t, Failure>>& failures);
    // Leaves in views_ the texts to encipher: the records in the cipher's
    // character set, and an empty text in place of each one that failed.
    void PrepareEncrypt(std::span<const std::string_view> records, Suspects suspects,
                        std::vector<std::pair<std::size_t, Failure>>& failures);
    void EncryptBatch(std::span<const std::string_view> records, Suspects suspects, BatchResults& results);
    void DecryptBatch(std::span<const std::string_view> records, Suspects suspects, BatchResults& results);
    // Checks the first `count` deciphered results in `results`, after the
    // failures found in their records; leaves views_ holding the results
    // and an empty text in place of each one that failed.
    void CheckResults(std::size_t count, BatchResults& results);
    // Converts views_ with `converter` into converted_, each one's end in
    // scratchOffsets_, and merges into `failures`, made by `fail` from why,
    // those that do not convert.
    void ConvertViews(CharsetConverter& converter, Failure (*fail)(std::string why),
                      std::vector<std::pair<std::size_t, Failure>>& failures);

    // With several keys, chooses each record's plain bytes among those each
    // key gives: the first key's are in `results`, the others' in
    // otherPlain_, at the same offsets. The chosen ones end up in `results`,
    // and the records none reads among its failures.
    void ChooseKeys(std::size_t count, BatchResults& results);

    Direction direction_;
    std::int32_t key_;
    std::vector<std::int32_t> keys_;  // several keys to choose among; empty: key_ alone
    TextModel model_ = TextModel::Raw;
    std::string charsetName_;               // the cipher character set, for messages
    std::vector<std::string> otherPlain_;   // the batch's plain bytes under keys_[1...]
    KeyStep step_;
    bool lineBreaksEndRecords_;
    std::unique_ptr<CipherCharset> charset_;  // none: bytes pass untouched
    // The batch's scratch space, kept from batch to batch.
    std::vector<std::string_view> views_;
    std::vector<std::size_t> scratchOffsets_;
    std::vector<std::uint8_t> refused_;
    std::string converted_;
    std::vector<std::pair<std::size_t, Failure>> failures_;
    std::vector<std::pair<std::size_t, CharsetConverter::Stop>> stops_;
    BatchResults single_;  // Run's batch of one
};

}  // namespace vantok::text

#endif  // VANTOK_TEXT_RECORD_CIPHER_HPP
