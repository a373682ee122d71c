#include "standalone_bytes.hpp"

#include <array>
#include <optional>
#include <vector>

#include "charset_converter.hpp"

namespace {

// What a byte sequence is in the set: one or more whole characters, the
// start of a character that more bytes would complete, or not text.
enum class Sequence { Whole, Start, Invalid };

Sequence Classify(CharsetConverter& converter, const std::string& bytes, std::string& scratch) {
    scratch.clear();
    const auto stop = converter.Convert(bytes, scratch);
    if (!stop) return Sequence::Whole;
    return stop->incomplete && stop->offset == 0 ? Sequence::Start : Sequence::Invalid;
}

// The longest characters of the sets iconv knows (UTF-8, GB18030, EUC-TW).
constexpr std::size_t LongestCharacter = 4;

}  // namespace

std::bitset<256> StandaloneBytes(const std::string& charset) {
    CharsetConverter converter("UTF-8", charset);
    std::string scratch;
    std::bitset<256> alone;
    std::bitset<256> inside;
    // The starts of longer characters, one byte longer at each step. A start
    // stands for all those of its length that end in the same byte: what
    // may follow a start depends, in the sets iconv knows, on its length and
    // its last byte, and trying each start found would take millions of
    // conversions in GB18030.
    std::vector<std::string> starts;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const Sequence sequence = Classify(converter, byte, scratch);
        if (sequence == Sequence::Whole) alone.set(static_cast<std::size_t>(b));
        if (sequence == Sequence::Start) starts.push_back(byte);
    }
    for (std::size_t length = 2; length <= LongestCharacter && !starts.empty(); ++length) {
        std::vector<std::string> longer;
        std::bitset<256> endings;  // the last bytes of the starts in `longer`
        for (const std::string& start : starts) {
            for (int b = 0; b < 256; ++b) {
                const std::string bytes = start + static_cast<char>(b);
                const Sequence sequence = Classify(converter, bytes, scratch);
                if (sequence == Sequence::Whole) {
                    for (std::size_t i = 1; i < bytes.size(); ++i) inside.set(static_cast<unsigned char>(bytes[i]));
                } else if (sequence == Sequence::Start && !endings.test(static_cast<std::size_t>(b))) {
                    endings.set(static_cast<std::size_t>(b));
                    longer.push_back(bytes);
                }
            }
        }
        starts = std::move(longer);
    }
    return alone & ~inside;
}
