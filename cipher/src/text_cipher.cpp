#include <vantok/core/text_cipher.hpp>

#include <cstring>
#include <span>
#include <string_view>

#include <vantok/core/buffer_cipher.hpp>

#include "dispatch.hpp"
#include "result_store.hpp"

namespace vantok {
namespace {

// Long cipher texts are read a piece at a time: the terminating zero is
// looked for in a piece, and the piece before it is deciphered while both
// are still in the cache, so that the text comes from memory once rather
// than once for its length and again for its bytes. A whole number of the
// kernels' steps, and small enough for the first-level cache.
constexpr std::size_t PieceChars = std::size_t{16} << 10;
static_assert(PieceChars % 128 == 0);

std::string_view TextOf(const char* text) {
    return text == nullptr ? std::string_view{} : std::string_view{text, std::strlen(text)};
}

const char* DecryptWhole(std::string_view cipherText, std::uint16_t key) {
    const std::span<char> result = NextResultStorage(PlainTextLength(cipherText));
    ActiveKernels().decrypt(cipherText.data(), cipherText.size() / 4, key,
                            reinterpret_cast<std::uint8_t*>(result.data()), result.size());
    return result.data();
}

// A text of at least PieceChars characters. Its pieces are deciphered into
// the spare result storage for as long as they fit there; the rest, from
// the last piece on, once the length is known. A text longer than the spare
// storage holds, or so much shorter that the storage gets smaller, is
// deciphered again from its start into the storage it gets. Not inlined,
// so that a short text's call does not save the registers this one uses.
[[gnu::noinline]] const char* DecryptLong(const char* text, std::uint16_t key) {
    const std::span<char> spare = SpareResultStorage();
    auto* plain = reinterpret_cast<std::uint8_t*>(spare.data());
    const std::uint16_t firstKey = key;
    std::size_t done = 0;          // characters deciphered, whole pieces
    std::size_t known = PieceChars;  // characters known to come before the zero
    for (bool ended = false; !ended;) {
        const std::size_t more = strnlen(text + known, PieceChars);
        ended = more < PieceChars;
        // The piece is deciphered only once the text is known to go on
        // after it: the text's last group may carry padding.
        if (more != 0 && known / 4 * 3 <= spare.size()) {
            key = ActiveKernels().decrypt(text + done, (known - done) / 4, key, plain + done / 4 * 3,
                                          (known - done) / 4 * 3);
            done = known;
        } else if (!ended) {
            known += std::strlen(text + known);
            break;
        }
        known += more;
    }
    const std::string_view cipherText{text, known};
    const std::size_t size = PlainTextLength(cipherText);
    if (done == 0 || !KeepsSpareResultStorage(size)) return DecryptWhole(cipherText, firstKey);
    DecryptInto(cipherText.substr(done), key, {plain + done / 4 * 3, size - done / 4 * 3});
    return NextResultStorage(size).data();
}

}  // namespace

const char* EncryptText(const char* text, std::int32_t key) {
    const std::string_view plain = TextOf(text);
    const std::span<char> result = NextResultStorage(CipherTextLength(plain.size()));
    EncryptInto({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()},
                static_cast<std::uint16_t>(key), result);
    return result.data();
}

const char* DecryptText(const char* text, std::int32_t key) {
    const std::size_t head = text == nullptr ? 0 : strnlen(text, PieceChars);
    if (head < PieceChars) return DecryptWhole({text, head}, static_cast<std::uint16_t>(key));
    return DecryptLong(text, static_cast<std::uint16_t>(key));
}

}  // namespace vantok
