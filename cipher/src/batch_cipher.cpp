#include <vantok/core/batch_cipher.hpp>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include <vantok/core/base64.hpp>

#include "dispatch.hpp"
#include "kernels.hpp"

namespace vantok {
namespace {

// Texts are taken this many at a time and grouped by length within each
// window, so that the texts sharing lanes are about as long as each other
// and no lane waits long for the rest; the window keeps the texts and their
// results near each other in the caches.
constexpr std::size_t WindowTexts = 2048;
static_assert(WindowTexts <= 65536, "a window's texts are numbered in 16 bits");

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

// Asks for a cache line. On x86 the instruction is spelled out: with
// __builtin_prefetch the compiler may take a function of nothing but
// prefetches for one without effects and drop the calls to it. Elsewhere
// the builtin is the portable way to ask, and a dropped request only costs
// a wait for memory.
void PrefetchLine(const char* at) {
#if VANTOK_TARGET_X86
    asm volatile("prefetcht0 %0" : : "m"(*at));
#else
    __builtin_prefetch(at);
#endif
}

// Asks for a text and its result's place in the caches. The lanes take a
// window's texts in order of length, which to the processor is no order at
// all; asked for in the order they lie in memory, they come in streams.
void Prefetch(std::string_view text, const char* result, std::size_t resultSize) {
    constexpr std::size_t line = 64;
    for (std::size_t at = 0; at < text.size(); at += line) PrefetchLine(text.data() + at);
    PrefetchLine(text.data() + text.size() - 1);
    for (std::size_t at = 0; at < resultSize; at += line) PrefetchLine(result + at);
    PrefetchLine(result + resultSize - 1);
}

// Asks for a text's first and last cache lines: the whole of a short text.
void PrefetchEnds(std::string_view text) {
    if (text.empty()) return;
    PrefetchLine(text.data());
    PrefetchLine(text.data() + text.size() - 1);
}

// How many texts ahead of the one being deciphered DecryptBatch asks for a
// text: far enough that the text is in the first-level cache by the time
// its last group is read for its length, a read that would otherwise wait
// on memory for every text.
constexpr std::size_t DecryptAhead = 32;

// Short texts gathered into lanes, which run whenever all are taken.
class LaneGroup {
public:
    explicit LaneGroup(const Kernels& kernels) : kernels_(kernels) {}

    void Add(std::string_view text, std::uint16_t key, char* output) {
        lanes_.from[count_] = BytesOf(text);
        lanes_.to[count_] = output;
        lanes_.sizes[count_] = text.size();
        lanes_.keys[count_] = key;
        if (++count_ == BatchLanes) Run();
    }

    // Runs the texts added since the last run.
    void Run() {
        if (count_ > 0) kernels_.encryptLanes(lanes_, count_);
        count_ = 0;
    }

private:
    const Kernels& kernels_;
    PlainLanes lanes_;
    std::size_t count_ = 0;
};

// Where results go: one after another in one buffer, or each to a buffer
// of its own.
struct OneAfterAnother {
    char* output;
    std::span<const std::size_t> offsets;
    char* operator[](std::size_t i) const { return output + offsets[i]; }
};

struct EachItsOwn {
    std::span<char* const> results;
    char* operator[](std::size_t i) const { return results[i]; }
};

template <class Keys, class Results>
void EncryptInto(std::span<const std::string_view> texts, Keys keys, Results results) {
    const Kernels& kernels = ActiveKernels();
    LaneGroup lanes(kernels);
    // Each window's short texts in order of length (a counting sort): the
    // position of each length's first text in `order`, then the texts.
    std::uint16_t order[WindowTexts];
    std::size_t firstOfLength[LaneTextLimit + 1];
    for (std::size_t first = 0; first < texts.size(); first += WindowTexts) {
        const std::size_t end = std::min(texts.size(), first + WindowTexts);
        std::fill(std::begin(firstOfLength), std::end(firstOfLength), 0);
        for (std::size_t i = first; i < end; ++i) {
            const std::size_t size = texts[i].size();
            if (size == 0) continue;  // nothing to write
            if (size <= LaneTextLimit) {
                ++firstOfLength[size];
                Prefetch(texts[i], results[i], EncodedLength(size));
            } else {
                kernels.encrypt(BytesOf(texts[i]), size, keys[i], results[i]);
            }
        }
        std::size_t shortTexts = 0;
        for (std::size_t& position : firstOfLength) {
            const std::size_t count = position;
            position = shortTexts;
            shortTexts += count;
        }
        for (std::size_t i = first; i < end; ++i) {
            const std::size_t size = texts[i].size();
            if (size > 0 && size <= LaneTextLimit) {
                order[firstOfLength[size]++] = static_cast<std::uint16_t>(i - first);
            }
        }
        for (std::size_t j = 0; j < shortTexts; ++j) {
            const std::size_t i = first + order[j];
            lanes.Add(texts[i], keys[i], results[i]);
        }
    }
    lanes.Run();
}

template <class Keys>
void Encrypt(std::span<const std::string_view> texts, Keys keys, std::span<char> output,
             std::span<std::size_t> offsets) {
    if (offsets.size() < texts.size() + 1) throw std::length_error("EncryptBatch: too few offsets");
    offsets[0] = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
        offsets[i + 1] = offsets[i] + EncodedLength(texts[i].size());
    if (output.size() < offsets[texts.size()]) throw std::length_error("EncryptBatch: output too small");
    EncryptInto(texts, keys, OneAfterAnother{output.data(), offsets});
}

// Decrypts the texts, flags the malformed ones and returns how many there
// are. Each text's result goes where `place(i, n)` says, asked in the
// texts' order with its n plain bytes (0 for a malformed or empty text). A
// text's length comes from its last group, read just before the kernel
// reads the whole text, so each text is read from memory once, where a
// pass for the lengths before the kernels' pass read every text of a large
// batch from memory twice. A single text's decipher chain already runs in
// vector lanes, so each text goes straight to the kernel.
template <class Keys, class Place>
std::size_t DecryptInto(std::span<const std::string_view> texts, Keys keys,
                        std::span<std::uint8_t> malformed, Place place) {
    if (malformed.size() < texts.size()) throw std::length_error("DecryptBatch: too few flags");
    const Kernels& kernels = ActiveKernels();
    std::size_t malformedCount = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i + DecryptAhead < texts.size()) PrefetchEnds(texts[i + DecryptAhead]);
        const bool refused = texts[i].size() % 4 != 0;
        malformed[i] = refused;
        malformedCount += refused;
        const std::size_t n = refused ? 0 : DecodedLength(texts[i]);
        char* const result = place(i, n);
        if (n == 0) continue;
        kernels.decrypt(texts[i].data(), texts[i].size() / 4, keys[i],
                        reinterpret_cast<std::uint8_t*>(result), n);
    }
    return malformedCount;
}

// Results one after another; a result that would not fit in `output` is
// refused before anything is written for it or the texts after it.
template <class Keys>
std::size_t Decrypt(std::span<const std::string_view> texts, Keys keys, std::span<char> output,
                    std::span<std::size_t> offsets, std::span<std::uint8_t> malformed) {
    if (offsets.size() < texts.size() + 1) throw std::length_error("DecryptBatch: too few offsets");
    offsets[0] = 0;
    return DecryptInto(texts, keys, malformed, [&](std::size_t i, std::size_t n) {
        offsets[i + 1] = offsets[i] + n;
        if (output.size() < offsets[i + 1]) throw std::length_error("DecryptBatch: output too small");
        return output.data() + offsets[i];
    });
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

void EncryptBatch(std::span<const std::string_view> texts, std::uint16_t key,
                  std::span<char* const> results) {
    if (results.size() < texts.size()) throw std::length_error("EncryptBatch: too few results");
    for (std::string_view text : texts) {
        if (text.size() > MaxEncodableLength) throw std::length_error("EncryptBatch: text too long");
    }
    EncryptInto(texts, SameKey{key}, EachItsOwn{results});
}

std::size_t DecryptBatch(std::span<const std::string_view> texts, std::uint16_t key,
                         std::span<char* const> results, std::span<std::uint8_t> malformed) {
    if (results.size() < texts.size()) throw std::length_error("DecryptBatch: too few results");
    return DecryptInto(texts, SameKey{key}, malformed,
                       [&](std::size_t i, std::size_t) { return results[i]; });
}

}  // namespace vantok
