// Finding the key of cipher texts whose key is lost. The key has 16 bits, so
// every key from 0 to 65535 can be tried, and keys are ranked by how many of
// the texts each reads as plausible text in a character set: valid
// multi-byte sequences, printable characters, no control bytes, and common
// characters (frequent Hangul syllables, frequent English letters) weighing
// more than rare ones. That anyone can do this is why the format must never
// protect new secrets.
//
// How: repeated texts are searched once and counted as often as they occur.
// An all-keys scan per instruction set (key_scan.hpp) deciphers one text
// under all 65536 keys side by side and drops a key as soon as its plain
// bytes hold control bytes or bytes the character set never uses; the keys
// it leaves that read the text plausibly become candidates. The first few
// texts are scanned so, and after them each text that no candidate reads
// (a stray line, a line under another key), up to a budget of scans; every
// text is then tried under the candidates alone, which costs a few bytes for
// a key that does not read it. Every path ranks alike; the scalar one is the
// reference.
//
// None of this is exported from libVantok.so: it is part of the internal
// core, linked into the vantok tool and available to other front ends.
#ifndef VANTOK_CORE_FIND_KEYS_HPP
#define VANTOK_CORE_FIND_KEYS_HPP

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <vantok/core/key_step.hpp>
#include <vantok/core/path_choice.hpp>

namespace vantok {

// The character set whose text the plain bytes are scored as.
enum class TextModel {
    Cp949,  // code page 949 (Unified Hangul Code; EUC-KR is a part of it)
    Utf8,
    Raw,    // printable ASCII-like bytes
};

// The model for a character set name, case and "-"/"_" ignored: "cp949",
// "uhc", "euc-kr" and "ks_c_5601-1987" for code page 949, "utf-8", and
// "raw". Nothing for any other name.
std::optional<TextModel> TextModelNamed(std::string_view name);

// One key and what it gives.
struct FoundKey {
    std::uint16_t key;
    // The mean score per plain byte over the texts the key reads: higher is
    // more plausible. Text in the character set scores about 3 to 4, random
    // bytes below 0.
    double score;
    // The first text (in the caller's order) the key reads, deciphered: its
    // plain bytes, at most KeySearchOptions::plainBytes of them.
    std::string plain;
    // How many of the texts the key reads, each repeat of a text counted.
    std::uint64_t texts = 0;
};

// A key reads a text when the text's plain bytes under it pass the all-keys
// scan (no control byte, no byte the character set never uses, beyond what
// the scan forgives) and score at least PlausibleScore per byte.
inline constexpr double PlausibleScore = 1.5;

// A key is listed when it reads at least this share of the texts, and at
// least two of them when any key reads two.
inline constexpr double ListedShare = 0.05;

// The score per byte of plain bytes under a model when a key that gives
// them reads them (see PlausibleScore); nothing when it does not. The one
// measure of "plausible" that key finding and deciphering under several
// keys share.
std::optional<double> PlausibleScoreOf(std::string_view plain, TextModel model);

// A distinct cipher text (as bytes) and how many times it occurs.
struct CountedText {
    std::string_view bytes;
    std::uint64_t count = 1;
};

struct KeySearchOptions {
    TextModel model = TextModel::Cp949;
    std::size_t top = 5;
    // FoundKey::plain is cut after this many bytes.
    std::size_t plainBytes = static_cast<std::size_t>(-1);
    KeyStep step = LibraryKeyStep;
    // Threads that try keys on texts at once; the result is the same for
    // any number.
    std::size_t threads = 1;
    // The all-keys scan's instruction set; the fastest one by default.
    std::optional<Path> path;
    // Asked between pieces of the search, at most every few milliseconds;
    // when it returns true the search stops by throwing KeySearchInterrupted.
    // It runs on the searching thread.
    std::function<bool()> interrupted;
    // Told on the searching thread, after each piece of the search, how
    // many distinct texts have been tried so far and their bytes, and (0, 0)
    // as each search begins (SearchKeys runs two under the library's step).
    std::function<void(std::uint64_t texts, std::uint64_t bytes)> progress;
};

// What a search throws when its `interrupted` asks it to stop.
struct KeySearchInterrupted : std::exception {
    const char* what() const noexcept override { return "the key search was interrupted"; }
};

// The keys that read cipher texts given as bytes (already Base64-decoded),
// which may have been made under one key or several: at most `top` of the
// keys that read a listed share of the texts (ListedShare), best first (the
// most texts read, then the highest score, then the lowest key). Empty when
// no key reads enough of them. Empty texts count for nothing; with no text
// at all the result is empty.
std::vector<FoundKey> RankKeys(std::span<const std::string> cipherBytes,
                               const KeySearchOptions& options);

// RankKeys over distinct texts with their counts, as if each occurred
// `count` times, and which of them (indexes into `texts`) no listed key
// reads. The time grows with the distinct texts, not with their counts.
struct KeyRanking {
    std::vector<FoundKey> keys;
    std::vector<std::size_t> unread;
};
KeyRanking RankCountedKeys(std::span<const CountedText> texts, const KeySearchOptions& options);

// The keys under which `cipherBytes` starts with the plain bytes `known`,
// in ascending order; the first plain byte alone fixes the register's high
// byte, so only 256 keys are tried. The scores are those RankKeys gives for
// `scoredTexts` (the texts the caller ranks, `cipherBytes` among them), and
// no key is left out for scoring low. Empty `known` gives every key.
std::vector<FoundKey> KeysWithPrefix(std::string_view cipherBytes, std::string_view known,
                                     std::span<const std::string> scoredTexts, TextModel model,
                                     KeyStep step = LibraryKeyStep);

// What `vantok find-key` reports: the ranked keys of the options' step and
// the texts (indexes) none of them reads, and, when that step is the
// library's, the best key of the decimal reading (DecimalKeyStep) when it
// reads more texts than the best of the library's step, or as many and
// scores clearly better: the sign that the texts were made with the other
// constants.
struct KeySearch {
    std::vector<FoundKey> keys;
    std::optional<FoundKey> decimalReading;
    std::vector<std::size_t> unread;
};

// A decimal-reading key must beat the library's best by this much score
// per byte to count as clearly better.
inline constexpr double ClearlyBetterMargin = 1.0;

KeySearch SearchKeys(std::span<const std::string> cipherBytes, const KeySearchOptions& options);
KeySearch SearchKeys(std::span<const CountedText> texts, const KeySearchOptions& options);

// What `vantok find-key --known` reports: the keys under which the first
// text starts with `known` (KeysWithPrefix, scored over all texts), at most
// options.top of them, best first (highest score, then the lowest key).
// When there is none under the library's step, the best key of the decimal
// reading under which the first text starts so, if any, is the decimal
// reading. No texts, no keys.
KeySearch SearchKeysWithPrefix(std::span<const std::string> cipherBytes, std::string_view known,
                               const KeySearchOptions& options);

// For callers holding cipher texts in their Base64 form, as Python's
// find_keys(cipher_texts, charset="cp949", top=5) does: RankKeys with the
// library's step over the decoded texts. `charset` is a name
// TextModelNamed knows. Throws std::invalid_argument for an unknown charset
// and for a cipher text whose length is not a multiple of 4 (saying which,
// counting from 0). `interrupted` as in KeySearchOptions.
std::vector<FoundKey> FindKeys(std::span<const std::string> cipherTexts,
                               std::string_view charset = "cp949", std::size_t top = 5,
                               std::function<bool()> interrupted = {});

// The score of plain bytes under a model, in half-points summed over the
// bytes (FoundKey::score is this over twice the byte count). Exposed for
// tests.
long PlainPoints(std::string_view plain, TextModel model);

}  // namespace vantok

#endif  // VANTOK_CORE_FIND_KEYS_HPP
