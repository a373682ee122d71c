#include "batch_cipher.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

#include "base64.hpp"
#include "dispatch.hpp"
#include "kernels.hpp"

namespace vantok {
namespace {

// Texts up to this long share lanes; longer ones are long enough to be
// encrypted one at a time at full speed (the Base64 encoding then runs
// beside the chain), and they would make every lane of their group wait.
constexpr std::size_t LaneTextLimit = 256;

// One key for every text, or one each.
struct SameKey {
    std::uint16_t key;
    std::uint16_t operator[](std::size_t) const { return key; }
};

struct KeyPerText {
    std::span<const std::uint16_t> keys;
    std::uint16_t operator[](std::size_t i) const { return keys[i]; }
};

const std::uint8_t* BytesOf(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Up to BatchLanes short texts enciphered side by side and encoded into
// their places in the output.
class LaneGroup {
public:
    LaneGroup(const Kernels& kernels, std::span<const std::string_view> texts, char* output,
              std::span<const std::size_t> offsets)
        : kernels_(kernels), texts_(texts), output_(output), offsets_(offsets) {}

    void Add(std::size_t text, std::uint16_t key) {
        keys_[count_] = key;
        members_[count_++] = text;
        if (count_ == BatchLanes) Run();
    }

    // Runs the texts added since the last run.
    void Run() {
        if (count_ == 0) return;
        std::size_t steps = 0;
        for (std::size_t lane = 0; lane < count_; ++lane)
            steps = std::max(steps, texts_[members_[lane]].size());
        // Lanes past their text's end (and unused lanes) encipher zeros,
        // whose results nobody reads.
        std::memset(block_, 0, steps * BatchLanes);
        for (std::size_t lane = 0; lane < count_; ++lane) {
            const std::string_view text = texts_[members_[lane]];
            const std::uint8_t* bytes = BytesOf(text);
            for (std::size_t j = 0; j < text.size(); ++j) block_[j * BatchLanes + lane] = bytes[j];
        }
        kernels_.encipherLanes(block_, steps, keys_, block_);
        for (std::size_t lane = 0; lane < count_; ++lane) {
            const std::size_t text = members_[lane];
            const std::size_t n = texts_[text].size();
            std::uint8_t cipher[LaneTextLimit];
            for (std::size_t j = 0; j < n; ++j) cipher[j] = block_[j * BatchLanes + lane];
            scalar::Encode(cipher, n, output_ + offsets_[text]);
        }
        count_ = 0;
    }

private:
    const Kernels& kernels_;
    std::span<const std::string_view> texts_;
    char* output_;
    std::span<const std::size_t> offsets_;
    std::size_t count_ = 0;
    std::size_t members_[BatchLanes];
    alignas(64) std::uint16_t keys_[BatchLanes] = {};
    alignas(64) std::uint8_t block_[LaneTextLimit * BatchLanes];
};

template <class Keys>
void Encrypt(std::span<const std::string_view> texts, Keys keys, std::span<char> output,
             std::span<std::size_t> offsets) {
    if (offsets.size() < texts.size() + 1) throw std::length_error("EncryptBatch: too few offsets");
    offsets[0] = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
        offsets[i + 1] = offsets[i] + EncodedLength(texts[i].size());
    if (output.size() < offsets[texts.size()]) throw std::length_error("EncryptBatch: output too small");

    const Kernels& kernels = ActiveKernels();
    LaneGroup lanes(kernels, texts, output.data(), offsets);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].size() <= LaneTextLimit) {
            lanes.Add(i, keys[i]);
        } else {
            kernels.encrypt(BytesOf(texts[i]), texts[i].size(), keys[i],
                            output.data() + offsets[i]);
        }
    }
    lanes.Run();
}

template <class Keys>
std::size_t Decrypt(std::span<const std::string_view> texts, Keys keys, std::span<char> output,
                    std::span<std::size_t> offsets, std::span<std::uint8_t> malformed) {
    if (offsets.size() < texts.size() + 1) throw std::length_error("DecryptBatch: too few offsets");
    if (malformed.size() < texts.size()) throw std::length_error("DecryptBatch: too few flags");
    std::size_t malformedCount = 0;
    offsets[0] = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool bad = texts[i].size() % 4 != 0;
        malformed[i] = bad;
        malformedCount += bad;
        offsets[i + 1] = offsets[i] + (bad ? 0 : DecodedLength(texts[i]));
    }
    if (output.size() < offsets[texts.size()]) throw std::length_error("DecryptBatch: output too small");

    // A single text's decipher chain already runs in vector lanes, so
    // each text goes straight to the kernel; the batch saves the calls'
    // own work.
    const Kernels& kernels = ActiveKernels();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t n = offsets[i + 1] - offsets[i];
        if (n == 0) continue;
        kernels.decrypt(texts[i].data(), texts[i].size() / 4, keys[i],
                        reinterpret_cast<std::uint8_t*>(output.data() + offsets[i]), n);
    }
    return malformedCount;
}

void CheckKeyCount(std::span<const std::string_view> texts, std::span<const std::uint16_t> keys) {
    if (keys.size() != texts.size()) throw std::invalid_argument("batch: one key per text");
}

}  // namespace

std::size_t EncryptedBatchSize(std::span<const std::string_view> texts) {
    std::size_t total = 0;
    for (std::string_view text : texts) {
        if (text.size() > MaxEncodableLength) throw std::length_error("EncryptBatch: text too long");
        const std::size_t length = EncodedLength(text.size());
        if (total > SIZE_MAX - length) throw std::length_error("EncryptBatch: texts too long");
        total += length;
    }
    return total;
}

void EncryptBatch(std::span<const std::string_view> texts, std::uint16_t key,
                  std::span<char> output, std::span<std::size_t> offsets) {
    Encrypt(texts, SameKey{key}, output, offsets);
}

void EncryptBatch(std::span<const std::string_view> texts, std::span<const std::uint16_t> keys,
                  std::span<char> output, std::span<std::size_t> offsets) {
    CheckKeyCount(texts, keys);
    Encrypt(texts, KeyPerText{keys}, output, offsets);
}

std::size_t DecryptedBatchSize(std::span<const std::string_view> texts) {
    std::size_t total = 0;
    for (std::string_view text : texts) {
        if (text.size() % 4 == 0) total += DecodedLength(text);
    }
    return total;
}

std::size_t DecryptBatch(std::span<const std::string_view> texts, std::uint16_t key,
                         std::span<char> output, std::span<std::size_t> offsets,
                         std::span<std::uint8_t> malformed) {
    return Decrypt(texts, SameKey{key}, output, offsets, malformed);
}

std::size_t DecryptBatch(std::span<const std::string_view> texts,
                         std::span<const std::uint16_t> keys, std::span<char> output,
                         std::span<std::size_t> offsets, std::span<std::uint8_t> malformed) {
    CheckKeyCount(texts, keys);
    return Decrypt(texts, KeyPerText{keys}, output, offsets, malformed);
}

}  // namespace vantok
