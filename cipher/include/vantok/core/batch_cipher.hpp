// Encrypting and decrypting many texts in one call, for callers that hold
// many short texts at once: the lines of a file, the rows of a table. A
// text's cipher chain is serial, but different texts' chains are not, so a
// batch runs short texts' chains side by side in vector lanes, and it pays
// for no per-call work (no result storage, no terminator search, no
// exception for a malformed cipher text).
//
// Each function does exactly what one call per text of the library's
// Encrypt or Decrypt does, byte for byte, with the key's low 16 bits:
// texts are counted byte strings here, so a text may hold zero bytes (the
// library's exports would stop at the first one). The caller owns every
// buffer; nothing is allocated beyond a small scratch area on the stack.
// Any thread may call them at any time; they share no state.
//
// Usage:
//
//     std::vector<std::string_view> texts = ...;
//     std::vector<std::size_t> offsets(texts.size() + 1);
//     std::string out(vantok::EncryptedBatchSize(texts), '\0');
//     vantok::EncryptBatch(texts, key, out, offsets);
//     // result i: std::string_view(out).substr(offsets[i], offsets[i + 1] - offsets[i])
//
//     std::vector<std::uint8_t> malformed(texts.size());
//     std::string plain(vantok::DecryptedBatchSize(texts), '\0');
//     vantok::DecryptBatch(texts, key, plain, offsets, malformed);
//
// Not exported from libVantok.so, whose only exports stay Encrypt and
// Decrypt: programs link the static core (Vantok::Core) to use these.
#ifndef VANTOK_CORE_BATCH_CIPHER_HPP
#define VANTOK_CORE_BATCH_CIPHER_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <vantok/core/key_step.hpp>

namespace vantok {

// The characters EncryptBatch writes for `texts`: the sum of their Base64
// lengths, 4 * ceil(n / 3) for a text of n bytes. Throws std::length_error
// when it does not fit in a size_t.
std::size_t EncryptedBatchSize(std::span<const std::string_view> texts);

// Encrypts texts[i] with keys[i] (or every text with `key`) and writes the
// results one after another into `output`, which holds at least
// EncryptedBatchSize(texts) characters. `offsets` holds texts.size() + 1
// entries: result i is output[offsets[i], offsets[i + 1]), and offsets[0]
// is 0. No terminators are written. `keys` has one key per text; `output`
// must not overlap the texts.
void EncryptBatch(std::span<const std::string_view> texts, std::uint16_t key,
                  std::span<char> output, std::span<std::size_t> offsets);
void EncryptBatch(std::span<const std::string_view> texts, std::span<const std::uint16_t> keys,
                  std::span<char> output, std::span<std::size_t> offsets);

// The bytes DecryptBatch writes for `texts`: the sum of their decoded
// lengths, a malformed text (length not a multiple of 4) counting 0.
std::size_t DecryptedBatchSize(std::span<const std::string_view> texts);

// Decrypts texts[i] with keys[i] (or every text with `key`) and writes the
// plain bytes one after another into `output`, which holds at least
// DecryptedBatchSize(texts) bytes; `offsets` as for EncryptBatch. A text
// whose length is not a multiple of 4, which Decrypt would refuse with
// "Base64: Incorrect string format", is not an error here: its result is
// empty and malformed[i] is set to 1 (else 0). `malformed` holds
// texts.size() entries. Returns the number of malformed texts. A result
// may hold zero bytes (a wrong key, or a cipher text Encrypt did not make);
// Decrypt's caller would see it end at the first. `output` must not overlap
// the texts. An output too small for the results throws std::length_error,
// with the results before the first that does not fit already written.
std::size_t DecryptBatch(std::span<const std::string_view> texts, std::uint16_t key,
                         std::span<char> output, std::span<std::size_t> offsets,
                         std::span<std::uint8_t> malformed);
std::size_t DecryptBatch(std::span<const std::string_view> texts,
                         std::span<const std::uint16_t> keys, std::span<char> output,
                         std::span<std::size_t> offsets, std::span<std::uint8_t> malformed);

// The same under any reading of the key step's constants (key_step.hpp):
// the library's runs as above, any other one text after another, byte by
// byte.
void EncryptBatch(std::span<const std::string_view> texts, std::uint16_t key, KeyStep step,
                  std::span<char> output, std::span<std::size_t> offsets);
std::size_t DecryptBatch(std::span<const std::string_view> texts, std::uint16_t key, KeyStep step,
                         std::span<char> output, std::span<std::size_t> offsets,
                         std::span<std::uint8_t> malformed);

// As above, for callers that keep each result in a buffer of its own (a
// Python bytes object): result i goes to results[i], which holds
// EncodedLength(texts[i].size()) characters, or for DecryptBatch
// DecodedLength(texts[i]) bytes (nothing for a malformed text). `results`
// holds texts.size() entries; no buffer may overlap a text or another.
void EncryptBatch(std::span<const std::string_view> texts, std::uint16_t key,
                  std::span<char* const> results);
std::size_t DecryptBatch(std::span<const std::string_view> texts, std::uint16_t key,
                         std::span<char* const> results, std::span<std::uint8_t> malformed);
// And these under any reading of the key step's constants, as the one
// buffer's do.
void EncryptBatch(std::span<const std::string_view> texts, std::uint16_t key, KeyStep step,
                  std::span<char* const> results);
std::size_t DecryptBatch(std::span<const std::string_view> texts, std::uint16_t key, KeyStep step,
                         std::span<char* const> results, std::span<std::uint8_t> malformed);

}  // namespace vantok

#endif  // VANTOK_CORE_BATCH_CIPHER_HPP
