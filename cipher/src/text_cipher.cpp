#include <vantok/core/text_cipher.hpp>

#include <cstring>
#include <span>
#include <string_view>

#include <vantok/core/buffer_cipher.hpp>

#include "dispatch.hpp"
#include "result_store.hpp"

namespace vantok {
namespace {

// Texts shorter than this are deciphered once their length is known; the
// kernels find longer ones' length as they go (Kernels::decryptLeading).
constexpr std::size_t LongChars = std::size_t{16} << 10;

std::string_view TextOf(const char* text) {
    return text == nullptr ? std::string_view{} : std::string_view{text, std::strlen(text)};
}

const char* DecryptWhole(std::string_view cipherText, std::uint16_t key) {
    const std::span<char> result = NextResultStorage(PlainTextLength(cipherText));
    ActiveKernels().decrypt(cipherText.data(), cipherText.size() / 4, key,
                            reinterpret_cast<std::uint8_t*>(result.data()), result.size());
    return result.data();
}

// A text of at least LongChars characters. Its leading groups are
// deciphered into the spare result storage while its length is found, for
// as long as they fit there; the rest once the length is known. A text
// longer than the spare storage holds, or so much shorter that the storage
// gets smaller, is deciphered again from its start into the storage it
// gets. Not inlined, so that a short text's call does not save the
// registers this one uses.
[[gnu::noinline]] const char* DecryptLong(const char* text, std::uint16_t key) {
    const std::span<char> spare = SpareResultStorage();
    auto* plain = reinterpret_cast<std::uint8_t*>(spare.data());
    const std::uint16_t firstKey = key;
    const std::size_t done = 4 * ActiveKernels().decryptLeading(text, spare.size() / 3, &key, plain);
    const std::string_view cipherText{text, done + std::strlen(text + done)};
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
    const std::size_t head = text == nullptr ? 0 : strnlen(text, LongChars);
    if (head < LongChars) return DecryptWhole({text, head}, static_cast<std::uint16_t>(key));
    return DecryptLong(text, static_cast<std::uint16_t>(key));
}

}  // namespace vantok
