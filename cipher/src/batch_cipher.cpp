#include <vantok/core/batch_cipher.hpp>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

#include <emmintrin.h>

#include <vantok/core/base64.hpp>

#include "dispatch.hpp"
#include "kernels.hpp"

namespace vantok {
namespace {

// Texts up to this long share lanes; longer ones are long enough to be
// encrypted one at a time at full speed (the Base64 encoding then runs
// beside the chain), and they would make every lane of their group wait.
constexpr std::size_t LaneTextLimit = 256;
static_assert(LaneTextLimit % 8 == 0 && BatchLanes % 8 == 0);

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

// Lanes and steps move between text order and lane order eight by eight:
// eight rows of eight bytes in, their transpose out, in SSE2 registers
// (every x86-64 processor has them). rows[i] holds row i in its low eight
// bytes; the result holds column 2k in the low and column 2k + 1 in the
// high eight bytes of element k.
struct Columns {
    __m128i pairs[4];
};

Columns Transpose8x8(const __m128i rows[8]) {
    const __m128i a0 = _mm_unpacklo_epi8(rows[0], rows[1]);
    const __m128i a1 = _mm_unpacklo_epi8(rows[2], rows[3]);
    const __m128i a2 = _mm_unpacklo_epi8(rows[4], rows[5]);
    const __m128i a3 = _mm_unpacklo_epi8(rows[6], rows[7]);
    const __m128i b0 = _mm_unpacklo_epi16(a0, a1);
    const __m128i b1 = _mm_unpackhi_epi16(a0, a1);
    const __m128i b2 = _mm_unpacklo_epi16(a2, a3);
    const __m128i b3 = _mm_unpackhi_epi16(a2, a3);
    return {{_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2), _mm_unpacklo_epi32(b1, b3),
             _mm_unpackhi_epi32(b1, b3)}};
}

void StoreColumns(const Columns& columns, std::uint8_t* first, std::size_t stride) {
    for (std::size_t k = 0; k < 4; ++k) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(first + 2 * k * stride), columns.pairs[k]);
        _mm_storeh_pd(reinterpret_cast<double*>(first + (2 * k + 1) * stride),
                      _mm_castsi128_pd(columns.pairs[k]));
    }
}

// Eight bytes of `text` from `at`, zeros past its end.
__m128i LoadEight(std::string_view text, std::size_t at) {
    if (at + 8 <= text.size()) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text.data() + at));
    alignas(8) std::uint8_t bytes[8] = {};
    if (at < text.size()) std::memcpy(bytes, text.data() + at, text.size() - at);
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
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
        std::string_view lanes[BatchLanes] = {};  // unused lanes encipher zeros
        std::size_t steps = 0;
        for (std::size_t lane = 0; lane < count_; ++lane) {
            lanes[lane] = texts_[members_[lane]];
            steps = std::max(steps, lanes[lane].size());
        }
        // Text order to lane order, eight steps of eight lanes at a time;
        // lanes past their text's end encipher zeros, whose results nobody
        // reads.
        const std::size_t chunks = (steps + 7) / 8;
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            for (std::size_t first = 0; first < BatchLanes; first += 8) {
                __m128i rows[8];
                for (std::size_t i = 0; i < 8; ++i) rows[i] = LoadEight(lanes[first + i], 8 * chunk);
                StoreColumns(Transpose8x8(rows), block_ + 8 * chunk * BatchLanes + first, BatchLanes);
            }
        }
        kernels_.encipherLanes(block_, steps, keys_, block_);
        // And back, each lane's cipher bytes in a row of their own.
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            for (std::size_t first = 0; first < BatchLanes; first += 8) {
                __m128i rows[8];
                for (std::size_t i = 0; i < 8; ++i) {
                    rows[i] = _mm_loadl_epi64(
                        reinterpret_cast<const __m128i*>(block_ + (8 * chunk + i) * BatchLanes + first));
                }
                StoreColumns(Transpose8x8(rows), byLane_[first] + 8 * chunk, LaneTextLimit);
            }
        }
        for (std::size_t lane = 0; lane < count_; ++lane) {
            scalar::Encode(byLane_[lane], lanes[lane].size(), output_ + offsets_[members_[lane]]);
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
    alignas(64) std::uint8_t byLane_[BatchLanes][LaneTextLimit];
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
