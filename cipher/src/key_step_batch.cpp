// The batch calls under a reading of the key step's constants that the
// vector kernels do not run: each text through the byte-by-byte path.
#include <vantok/core/batch_cipher.hpp>

#include <vantok/core/base64.hpp>
#include <vantok/core/buffer_cipher.hpp>

namespace vantok {
namespace {

std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void EncryptBatch(std::span<const std::string_view> texts, std::uint16_t key, KeyStep step,
                  std::span<char> output, std::span<std::size_t> offsets) {
    if (step == LibraryKeyStep) return EncryptBatch(texts, key, output, offsets);
    offsets[0] = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t length = EncodedLength(texts[i].size());
        EncryptInto(BytesOf(texts[i]), key, output.subspan(offsets[i], length), step);
        offsets[i + 1] = offsets[i] + length;
    }
}

std::size_t DecryptBatch(std::span<const std::string_view> texts, std::uint16_t key, KeyStep step,
                         std::span<char> output, std::span<std::size_t> offsets,
                         std::span<std::uint8_t> malformed) {
    if (step == LibraryKeyStep) return DecryptBatch(texts, key, output, offsets, malformed);
    std::size_t malformedCount = 0;
    offsets[0] = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        malformed[i] = texts[i].size() % 4 != 0;
        const std::size_t length = malformed[i] ? 0 : DecodedLength(texts[i]);
        malformedCount += malformed[i];
        if (!malformed[i]) {
            DecryptInto(texts[i], key,
                        {reinterpret_cast<std::uint8_t*>(output.data() + offsets[i]), length}, step);
        }
        offsets[i + 1] = offsets[i] + length;
    }
    return malformedCount;
}

void EncryptBatch(std::span<const std::string_view> texts, std::uint16_t key, KeyStep step,
                  std::span<char* const> results) {
    if (step == LibraryKeyStep) return EncryptBatch(texts, key, results);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EncryptInto(BytesOf(texts[i]), key, {results[i], EncodedLength(texts[i].size())}, step);
    }
}

std::size_t DecryptBatch(std::span<const std::string_view> texts, std::uint16_t key, KeyStep step,
                         std::span<char* const> results, std::span<std::uint8_t> malformed) {
    if (step == LibraryKeyStep) return DecryptBatch(texts, key, results, malformed);
    std::size_t malformedCount = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        malformed[i] = texts[i].size() % 4 != 0;
        malformedCount += malformed[i];
        if (!malformed[i]) {
            DecryptInto(texts[i], key, {reinterpret_cast<std::uint8_t*>(results[i]), DecodedLength(texts[i])},
                        step);
        }
    }
    return malformedCount;
}

}  // namespace vantok
