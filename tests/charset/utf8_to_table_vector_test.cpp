// The vector pass from UTF-8 into a code page (charset/kernels.hpp), on
// every path that has one,
// against the conversion loop alone: random texts that mix every kind of
// sequence the pass takes and every kind it leaves to the loop, at every
// place of a 64-byte block and cut short at every length around one, give
// the same bytes and the same stops, one text at a time and many texts of
// one buffer at once, with nothing read past the last text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.hpp"
#include "each_path.hpp"
#include "table_conversion.hpp"
#include "text_fixtures.hpp"

namespace {

using Stop = CharsetConverter::Stop;

// What a conversion gave, as text for a failure message.
std::string Shown(const std::string& out, const std::optional<Stop>& stop) {
    std::string shown = Hex(out);
    if (stop) shown += "stop at " + std::to_string(stop->offset) + (stop->incomplete ? " (incomplete)" : "");
    return shown;
}

// Random UTF-8 texts made of pieces of each kind, mostly the kinds the pass
// takes so that the others fall at every place of a block.
class PieceMaker {
public:
    explicit PieceMaker(std::uint32_t seed) : random_(seed) {}

    std::string Text(std::size_t about) {
        std::string text;
        while (text.size() < about) text += Piece();
        // Cut short now and then, maybe inside a character.
        if (Below(4) == 0) text.resize(Below(static_cast<int>(text.size()) + 1));
        return text;
    }

    // Only what the pass takes, Hangul and ASCII, but for the tail of a
    // character first now and then and a character cut short at the end:
    // texts the pass reads whole, and where texts meet, characters no text
    // holds whole.
    std::string CleanText(std::size_t about) {
        std::string text;
        if (Below(4) == 0) text = Utf8(0xAC00 + Below(11172)).substr(1 + Below(2));
        while (text.size() < about) text += Below(2) ? Utf8(0xAC00 + Below(11172)) : std::string(1, static_cast<char>(0x20 + Below(95)));
        if (Below(4) == 0) text.resize(text.size() - std::min<std::size_t>(text.size(), 1 + Below(2)));
        return text;
    }

    int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

private:
    std::string Piece() {
        switch (Below(24)) {
        case 0: return Utf8(0x80 + Below(0x780));                                    // two bytes
        case 1: return Utf8(0x800 + Below(0x800));                                   // led by E0
        case 2: return Utf8(0xD000 + Below(0x800));                                  // led by ED
        case 3: return {static_cast<char>(0xE0), static_cast<char>(0x80 + Below(0x20)), '\x80'};  // overlong
        case 4: return {static_cast<char>(0xED), static_cast<char>(0xA0 + Below(0x20)), '\x80'};  // surrogate
        case 5: return Utf8(0x10000 + Below(0x100000));                              // four bytes
        case 6: return std::string(1, static_cast<char>(0x80 + Below(0x80)));       // a lone high byte
        case 7: return Utf8(0xAC00 + Below(11172)).substr(0, 1 + Below(2));          // cut short
        case 8: return Utf8(0x1000 + Below(0xF000 - 0x1000));                        // any three bytes, many not in the set
        case 9: return Utf8(0x20AC);                                                 // not in EUC-KR nor KOI8-R
        case 10: case 11: case 12: case 13: {
            std::string ascii;
            for (int i = Below(3) == 0 ? Below(70) : Below(4); i >= 0; --i) ascii += static_cast<char>(0x20 + Below(95));
            return ascii;
        }
        default: return Utf8(0xAC00 + Below(11172));  // Hangul
        }
    }

    std::mt19937 random_;
};

const char* const Sets[] = {"CP949", "EUC-KR", "KOI8-R", "CP1252"};

class Utf8ToTableVector : public EachPath {
protected:
    void SetUp() override {
        EachPath::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!Kernels().utf8ToTable) GTEST_SKIP() << "this path has no vector pass";
    }
};

// One text at a time, with the pass and by the loop alone.
TEST_P(Utf8ToTableVector, EachTextAsTheLoopAlone) {
    const auto utf8 = CodePage::Find("UTF-8");
    PieceMaker maker(2212);
    PageEnd page;
    for (const char* name : Sets) {
        const auto set = CodePage::Find(name);
        ASSERT_TRUE(set) << name;
        int differences = 0;
        for (int i = 0; i < 20000 && differences < 5; ++i) {
            // Lengths around one and two blocks, and longer than the
            // buffer on the stack.
            const std::size_t about = i % 50 == 0 ? 1100 : static_cast<std::size_t>(maker.Below(140));
            const std::string text = maker.Text(about);
            const std::string_view placed = page.Place(text);
            std::string vector = "kept", loop = "kept";
            const auto vectorStop = ConvertByTables(*utf8, *set, placed, vector, true);
            const auto loopStop = ConvertByTables(*utf8, *set, placed, loop, false);
            const std::string shownVector = Shown(vector, vectorStop), shownLoop = Shown(loop, loopStop);
            if (shownVector == shownLoop) continue;
            ++differences;
            ADD_FAILURE() << name << ", " << Hex(text) << ": " << shownVector << ", the loop alone: " << shownLoop;
        }
        EXPECT_EQ(differences, 0) << name;
    }
}

// Many texts at once, cut from one buffer as the tool's records are (a
// line break or a few bytes between them, none, or far apart), and texts
// apart from the others (empty ones without a buffer), each as the loop
// converts it alone; the last text ends at the end of a page.
TEST_P(Utf8ToTableVector, EachTextOfABatchAsTheLoopAlone) {
    const auto utf8 = CodePage::Find("UTF-8");
    PieceMaker maker(1213);
    PageEnd page;
    for (const char* name : Sets) {
        const auto set = CodePage::Find(name);
        CharsetConverter converter(name, "UTF-8");
        for (int batch = 0; batch < 1500; ++batch) {
            std::string buffer;
            std::vector<std::pair<std::size_t, std::size_t>> places;
            const int count = 1 + maker.Below(40);
            for (int i = 0; i < count; ++i) {
                const std::size_t about = static_cast<std::size_t>(maker.Below(4) == 0 ? maker.Below(200) : maker.Below(30));
                const std::string text = maker.Below(2) ? maker.Text(about) : maker.CleanText(about);
                places.emplace_back(buffer.size(), text.size());
                buffer += text;
                // What lies between: a line break, CR LF, nothing, a
                // high byte, a continuation byte, or many bytes.
                switch (maker.Below(8)) {
                case 0: buffer += "\r\n"; break;
                case 1: break;
                case 2: buffer += '\x80'; break;
                case 3: buffer += std::string(static_cast<std::size_t>(10 + maker.Below(60)), '\xEA'); break;
                default: buffer += '\n'; break;
                }
            }
            const std::string_view placed = page.Place(buffer);
            std::vector<std::string_view> views;
            for (const auto& [start, size] : places) views.push_back(placed.substr(start, size));
            // Now and then a text refused before, as the tool leaves it.
            if (maker.Below(3) == 0) views[static_cast<std::size_t>(maker.Below(count))] = {};
            const auto [out, ends, stops] = ConvertedAtOnce(converter, views);
            const auto [expected, expectedEnds, stopsAlone] = ConvertedOneByOne(
                views.size(), [&](std::size_t i, std::string& into) { return ConvertByTables(*utf8, *set, views[i], into, false); });
            std::string expectedStops, actualStops;
            for (const auto& [i, stop] : stopsAlone) expectedStops += std::to_string(i) + ": " + Shown("", stop) + "; ";
            for (const auto& [i, stop] : stops) actualStops += std::to_string(i) + ": " + Shown("", stop) + "; ";
            ASSERT_EQ(Hex(out), Hex(expected)) << name << ", " << Hex(buffer.substr(0, buffer.size()));
            ASSERT_EQ(ends, expectedEnds) << name << ", " << Hex(buffer);
            ASSERT_EQ(actualStops, expectedStops) << name << ", " << Hex(buffer);
        }
    }
}

CHARSET_ON_EACH_PATH(Utf8ToTableVector);

}  // namespace
