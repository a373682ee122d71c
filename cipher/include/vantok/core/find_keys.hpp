// Finding the key of cipher texts whose key is lost. The key has 16 bits, so
// every key from 0 to 65535 is tried on every text, and the keys are ranked
// by how much the plain bytes each gives look like text in a character set:
// valid multi-byte sequences, printable characters, no control bytes, and
// common characters (frequent Hangul syllables, frequent English letters)
// weighing more than rare ones. That anyone can do this is why the format
// must never protect new secrets.
//
// How: an all-keys scan per instruction set (key_scan.hpp) deciphers the
// longest text under all 65536 keys side by side and drops a key as soon as
// its plain bytes hold control bytes or bytes the character set never uses;
// every other text is deciphered under the keys left alone, which drops the
// same keys the all-keys scan of that text would, and the few keys left at
// the end are scored byte by byte with the full text model here. Every path
// ranks alike; the scalar one is the reference.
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
    // The mean score per plain byte over all texts: higher is more
    // plausible. Text in the character set scores about 3 to 4, random bytes
    // below 0; keys scoring under PlausibleScore are never returned.
    double score;
    // The first cipher text deciphered under `key`: its plain bytes.
    std::string plain;
};

inline constexpr double PlausibleScore = 1.5;

struct KeySearchOptions {
    TextModel model = TextModel::Cp949;
    std::size_t top = 5;
    KeyStep step = LibraryKeyStep;
    // The all-keys scan's instruction set; the fastest one by default.
    std::optional<Path> path;
    // Asked between pieces of the search, at most every few milliseconds;
    // when it returns true the search stops by throwing KeySearchInterrupted.
    // It runs on the searching thread.
    std::function<bool()> interrupted;
};

// What a search throws when its `interrupted` asks it to stop.
struct KeySearchInterrupted : std::exception {
    const char* what() const noexcept override { return "the key search was interrupted"; }
};

// Keys for cipher texts given as bytes (already Base64-decoded), all taken
// to share one key: at most `top` keys whose plain bytes are plausible text,
// best first (highest score, then the lowest key). Empty when no key gives
// plausible text. Empty texts count for nothing; with no text at all the
// result is empty.
std::vector<FoundKey> RankKeys(std::span<const std::string> cipherBytes,
                               const KeySearchOptions& options);

// The keys under which `cipherBytes` starts with the plain bytes `known`,
// in ascending order; the first plain byte alone fixes the register's high
// byte, so only 256 keys are tried. The scores are those RankKeys gives for
// `scoredTexts` (the texts the caller ranks, `cipherBytes` among them), and
// no key is left out for scoring low. Empty `known` gives every key.
std::vector<FoundKey> KeysWithPrefix(std::string_view cipherBytes, std::string_view known,
                                     std::span<const std::string> scoredTexts, TextModel model,
                                     KeyStep step = LibraryKeyStep);

// What `vantok find-key` reports: the ranked keys of the options' step, and,
// when that is the library's step, the best key of the decimal reading
// (DecimalKeyStep) when that key is plausible and clearly better than the
// best of the library's step, the sign that the texts were made with the
// other constants.
struct KeySearch {
    std::vector<FoundKey> keys;
    std::optional<FoundKey> decimalReading;
};

// A decimal-reading key must beat the library's best by this much score
// per byte to count as clearly better.
inline constexpr double ClearlyBetterMargin = 1.0;

KeySearch SearchKeys(std::span<const std::string> cipherBytes, const KeySearchOptions& options);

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
