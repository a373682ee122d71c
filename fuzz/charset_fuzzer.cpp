// The table-driven conversion against iconv itself on arbitrary bytes: the
// first byte picks the pair of sets and how long the pieces are, the rest
// is the text. Whole and piece by piece, the output and every stop (offset
// and whether the text ended inside a character) must be iconv's. The text
// cut into many texts one after another, as a batch's results lie, each
// must convert as iconv converts it alone, and the check of the set read
// must find where iconv stops, in the whole text and in the first of the
// texts it stops in.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset_converter.hpp"
#include "sequence_check.hpp"

namespace {

using Stop = CharsetConverter::Stop;

struct Pair {
    const char* to;
    const char* from;
};

constexpr Pair Pairs[] = {{"CP949", "UTF-8"}, {"UTF-8", "CP949"}, {"EUC-KR", "UTF-8"}, {"UTF-8", "EUC-KR"},
                          {"EUC-KR", "CP949"}, {"CP1252", "UTF-8"}, {"UTF-8", "KOI8-R"}, {"UTF-8", "UTF-8"}};

// The text in pieces ending at multiples of `size` and at its end, as the
// text cipher feeds a long text: where a piece that is not the last stops
// inside a character, the next one starts at that character and runs to
// the next cut. Gives the output with each stop written into it, its
// offset counted from the text's start. `convert` converts one piece.
template <class ConvertPiece>
std::string InPieces(std::string_view text, std::size_t size, ConvertPiece convert) {
    std::string out;
    std::size_t done = 0;
    for (std::size_t cut = std::min(size, text.size());; cut = std::min(cut + size, text.size())) {
        const bool last = cut == text.size();
        if (cut > done || last) {
            const std::optional<Stop> stop = convert(text.substr(done, cut - done), last, out);
            if (!stop) {
                done = cut;
            } else {
                out += "|stop " + std::to_string(done + stop->offset) + (stop->incomplete ? " incomplete|" : "|");
                if (!stop->incomplete || last) return out;
                done += stop->offset;
            }
        }
        if (last) return out;
    }
}

// iconv's own conversion of a piece, as CharsetConverter::ConvertPiece is
// documented to convert (the sets here have no shift state to flush).
std::optional<Stop> IconvPiece(iconv_t cd, std::string_view piece, std::string& out) {
    char* in = const_cast<char*>(piece.data());
    std::size_t inLeft = piece.size();
    for (;;) {
        char buffer[64];
        char* at = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &at, &room);
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(at - buffer));
        if (result != static_cast<std::size_t>(-1)) return std::nullopt;
        if (error != E2BIG) return Stop{static_cast<std::size_t>(in - piece.data()), error == EINVAL};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Pair& pair = Pairs[data[0] % std::size(Pairs)];
    const std::size_t pieceSize = 1 + data[0] / std::size(Pairs) % 8;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    static CharsetConverter* converters[std::size(Pairs)];
    static iconv_t references[std::size(Pairs)];
    const std::size_t index = static_cast<std::size_t>(&pair - Pairs);
    if (!converters[index]) {
        converters[index] = new CharsetConverter(pair.to, pair.from);
        references[index] = iconv_open(pair.to, pair.from);
    }
    CharsetConverter& converter = *converters[index];
    const iconv_t reference = references[index];
    for (const std::size_t size : {text.size(), pieceSize}) {
        converter.Restart();
        iconv(reference, nullptr, nullptr, nullptr, nullptr);
        const std::string expected = InPieces(text, size, [&](std::string_view piece, bool, std::string& out) {
            return IconvPiece(reference, piece, out);
        });
        const std::string actual = InPieces(text, size, [&](std::string_view piece, bool last, std::string& out) {
            return converter.ConvertPiece(piece, last, out);
        });
        if (actual != expected) __builtin_trap();
    }
    const auto alone = [&](std::string_view piece, std::string& out) {
        iconv(reference, nullptr, nullptr, nullptr, nullptr);
        return IconvPiece(reference, piece, out);
    };
    // Into UTF-8 from a code page, a conversion stops only where the text
    // is not valid.
    const std::optional<SequenceCheck> check = std::string_view(pair.to) == "UTF-8" && std::string_view(pair.from) != "UTF-8"
                                                   ? SequenceCheck::For(pair.from)
                                                   : std::nullopt;
    if (check) {
        std::string whole;
        const std::optional<Stop> stop = alone(text, whole);
        const std::optional<std::size_t> invalid = check->FirstInvalid(text);
        if (invalid.has_value() != stop.has_value() || (invalid && *invalid != stop->offset)) __builtin_trap();
    }
    for (const std::size_t size : {pieceSize, 13 * pieceSize}) {
        std::vector<std::string_view> texts;
        std::vector<std::size_t> offsets{0};
        for (std::size_t at = 0; at < text.size(); at += size) {
            texts.push_back(text.substr(at, size));
            offsets.push_back(at + texts.back().size());
        }
        std::string out;
        std::vector<std::size_t> ends;
        std::vector<std::pair<std::size_t, Stop>> stops;
        converter.ConvertEach(texts, out, ends, stops);
        std::string expected;
        std::size_t stopIndex = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::size_t start = expected.size();
            const std::optional<Stop> textStop = alone(texts[i], expected);
            if (textStop) {
                expected.resize(start);
                if (stopIndex == stops.size() || stops[stopIndex].first != i ||
                    stops[stopIndex].second.offset != textStop->offset ||
                    stops[stopIndex].second.incomplete != textStop->incomplete) {
                    __builtin_trap();
                }
                ++stopIndex;
            }
            if (ends[i] != expected.size()) __builtin_trap();
        }
        if (out != expected || stopIndex != stops.size()) __builtin_trap();
        const std::size_t valid = stops.empty() ? texts.size() : stops.front().first;
        if (check && check->ValidTexts(text, offsets) != valid) __builtin_trap();
    }
    return 0;
}
