// The converter's tables (charset/code_page.hpp) against iconv itself:
// every code point and every byte pair of each covered set, and random
// mixed text whole and in pieces, must give iconv's output and iconv's
// stops.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "charset_converter.hpp"
#include "code_page.hpp"
#include "each_path.hpp"
#include "pair_leads.hpp"
#include "sequence_check.hpp"
#include "table_conversion.hpp"
#include "text_fixtures.hpp"

namespace {

// The conversions and checks that a vector pass may take part in.
using TableConversionOnEachPath = EachPath;
using SequenceCheckOnEachPath = EachPath;

using Stop = CharsetConverter::Stop;

struct Outcome {
    std::string out;
    std::optional<Stop> stop;
    bool operator==(const Outcome& other) const {
        return out == other.out && stop.has_value() == other.stop.has_value() &&
               (!stop || (stop->offset == other.stop->offset && stop->incomplete == other.stop->incomplete));
    }
};

std::ostream& operator<<(std::ostream& os, const Outcome& outcome) {
    for (const unsigned char c : outcome.out) os << std::hex << static_cast<int>(c) << ' ';
    if (outcome.stop) os << "stop at " << std::dec << outcome.stop->offset << (outcome.stop->incomplete ? " (incomplete)" : "");
    return os;
}

// iconv alone, a piece at a time, as CharsetConverter::ConvertPiece is
// documented to behave.
class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv knows no " + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    void Restart() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }
    std::optional<Stop> ConvertPiece(std::string_view piece, bool last, std::string& out) {
        char* in = const_cast<char*>(piece.data());
        std::size_t inLeft = piece.size();
        for (;;) {
            char buffer[256];
            char* at = buffer;
            std::size_t room = sizeof buffer;
            const bool flushing = inLeft == 0;
            if (flushing && !last) return std::nullopt;
            const std::size_t result =
                flushing ? iconv(cd_, nullptr, nullptr, &at, &room) : iconv(cd_, &in, &inLeft, &at, &room);
            const int error = errno;
            out.append(buffer, static_cast<std::size_t>(at - buffer));
            if (result != static_cast<std::size_t>(-1)) {
                if (flushing) return std::nullopt;
                continue;
            }
            if (error == E2BIG) continue;
            return Stop{static_cast<std::size_t>(in - piece.data()), error == EINVAL};
        }
    }
    std::optional<Stop> Convert(std::string_view text, std::string& out) {
        Restart();
        return ConvertPiece(text, true, out);
    }

private:
    iconv_t cd_;
};

template <class Converter>
Outcome Whole(Converter& converter, std::string_view text) {
    Outcome outcome;
    outcome.stop = converter.Convert(text, outcome.out);
    return outcome;
}

// The text in pieces ending at `cuts`, as the text cipher feeds a long
// text: where a piece that is not the last stops inside a character, the
// next one starts at that character. Every stop on the way is kept, its
// offset counted from the text's start.
template <class Converter>
std::vector<Outcome> InPieces(Converter& converter, std::string_view text, const std::vector<std::size_t>& cuts) {
    std::vector<Outcome> stops(1);
    converter.Restart();
    std::size_t done = 0;
    for (const std::size_t cut : cuts) {
        if (cut < done) continue;
        const bool last = cut == text.size();
        const auto stop = converter.ConvertPiece(text.substr(done, cut - done), last, stops.back().out);
        if (!stop) {
            done = cut;
        } else {
            stops.back().stop = Stop{done + stop->offset, stop->incomplete};
            if (!stop->incomplete || last) break;
            done += stop->offset;
            stops.emplace_back();
        }
        if (last) break;
    }
    return stops;
}

// The sets the tables cover and the tests read whole.
const char* const TableSets[] = {"UTF-8", "CP949", "UHC", "EUC-KR", "ISO-8859-1", "CP1252", "KOI8-R"};

TEST(TableConversion, CoversTheCommonSetsAndLeavesTheOthersToIconv) {
    for (const char* name : TableSets) EXPECT_TRUE(CodePage::Find(name)) << name;
    EXPECT_TRUE(CodePage::Find("utf8"));
    // Stateful, wider than two bytes, combining, not keeping ASCII, with an
    // iconv suffix, unknown.
    for (const char* name : {"ISO-2022-KR", "EUC-JP", "GB18030", "CP1255", "UTF-16", "UTF-7", "EBCDIC-US",
                             "CP949//TRANSLIT", "NO-SUCH-SET"}) {
        EXPECT_FALSE(CodePage::Find(name)) << name;
    }
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (const int byte : bytes) text += static_cast<char>(byte);
    return text;
}

// Compares each text `texts` gives with iconv's conversion; reports the
// first few that differ.
template <class Texts>
void ExpectAsIconv(const std::string& to, const std::string& from, Texts texts) {
    CharsetConverter converter(to, from);
    Iconv reference(to, from);
    int differences = 0;
    texts([&](std::string_view text) {
        const Outcome expected = Whole(reference, text);
        const Outcome actual = Whole(converter, text);
        if (actual == expected || ++differences > 5) return;
        ADD_FAILURE() << from << " to " << to << ", " << Hex(text) << ": " << actual << ", iconv: " << expected;
    });
    EXPECT_EQ(differences, 0);
}

TEST_P(TableConversionOnEachPath, EveryCodePointIntoEachSetAsIconv) {
    for (const char* name : TableSets) {
        ExpectAsIconv(name, "UTF-8", [](auto check) {
            for (char32_t code = 0; code < 0x110000; ++code) {
                if (code < 0xD800 || code >= 0xE000) check("a" + Utf8(code) + "b");
            }
        });
    }
}

TEST_P(TableConversionOnEachPath, EveryByteAndBytePairOfEachSetAsIconv) {
    for (const char* name : TableSets) {
        ExpectAsIconv("UTF-8", name, [](auto check) {
            for (int first = 0; first < 256; ++first) {
                check(Bytes({first}));
                for (int second = 0; second < 256; ++second) check(Bytes({first, second}));
            }
        });
    }
}

// UTF-8's longer forms, which the tables read by rule, into UTF-8 and into
// a set of a few code points: every lead byte from C0 with every second
// byte, then trail bytes to each length up to six, the lowest and the
// highest, and with a byte that is not one last; each alone, cut short by
// the end of the text, and followed by more.
TEST_P(TableConversionOnEachPath, Utf8SequencesAsIconv) {
    for (const char* to : {"UTF-8", "CP949"}) {
        ExpectAsIconv(to, "UTF-8", [](auto check) {
            for (int lead = 0xC0; lead < 256; ++lead) {
                for (int second = 0; second < 256; ++second) {
                    for (const int trail : {0x80, 0xBF, 0x41}) {
                        std::string sequence = Bytes({lead, second});
                        for (int length = 2; length <= 6; ++length, sequence += static_cast<char>(trail == 0x41 ? 0x80 : trail)) {
                            check(sequence.substr(0, length - 1) + static_cast<char>(trail));
                            check(sequence + "b");
                        }
                    }
                }
            }
        });
    }
}

// The conversion loops take the common characters a quick way, reading
// their bytes before they know the character's length, and leave the
// others to be decoded and encoded one at a time. Every kind of character,
// ones taken the quick way and each kind that is left, is converted after
// a few bytes of ASCII or Hangul and before the end of the text or more of
// it, the text ending at the end of a page: each as iconv does, and with
// nothing read past the text.
TEST_P(TableConversionOnEachPath, EachKindOfCharacterNearTheEndOfAPageAsIconv) {
    const std::string fromUtf8[] = {
        Utf8(0xD55C),                // Hangul led by ED
        Utf8(0xAC00),                // Hangul led by EA
        Utf8(0xE9),                  // two bytes
        Utf8(0x0800), Utf8(0xFFFF),  // three bytes, led by E0 and EF
        Utf8(0x20AC), Utf8(0x0E01),  // not in code page 949 nor EUC-KR
        Utf8(0x1F600),               // four bytes
        Bytes({0x80}), Bytes({0xFF}), Bytes({0xC1, 0xBF}), Bytes({0xE0, 0x9F, 0xBF}),  // not UTF-8, overlong
        Bytes({0xED, 0xA0, 0x80}), Bytes({0xED, 0xBF, 0xBF}),                          // surrogates
        Bytes({0xC3}), Bytes({0xEA, 0xB0}), Bytes({0xEA, 0x41, 0x80}), Bytes({0xF0, 0x9F, 0x98}),  // cut short
    };
    const std::string fromSet[] = {
        Bytes({0xB0, 0xA1}), Bytes({0x81, 0x41}), Bytes({0xC8, 0xFE}),  // pairs
        Bytes({0xA2, 0xE8}), Bytes({0xB0, 0x20}), Bytes({0x80}), Bytes({0xFF}), Bytes({0xB0}),  // not characters, cut short
        Bytes({0xC9, 0xA1}),  // user-defined in code page 949
    };
    const std::string utf8Befores[] = {"", "a", "ab", "abc", "abcde", Utf8(0xAC00), Utf8(0xD7A3) + "a", std::string("a").append(Utf8(0xD7A3))};
    const std::string pair = Bytes({0xB0, 0xA1});
    const std::string setBefores[] = {"", "a", "ab", "abc", "abcde", pair, pair + "a", "a" + pair};
    const std::string afters[] = {"", "z", "yz", Utf8(0xD55C), "xyz" + Utf8(0xAC00)};
    PageEnd page;
    const auto each = [&](const auto& characters, const std::string& before, auto check) {
        for (const std::string& character : characters) {
            for (const std::string& after : afters) check(page.Place(before + character + after));
        }
    };
    for (const std::string& before : utf8Befores) {
        for (const char* to : {"CP949", "EUC-KR", "KOI8-R"}) {
            ExpectAsIconv(to, "UTF-8", [&](auto check) { each(fromUtf8, before, check); });
        }
    }
    for (const std::string& before : setBefores) {
        for (const char* from : {"CP949", "EUC-KR", "KOI8-R"}) {
            ExpectAsIconv("UTF-8", from, [&](auto check) { each(fromSet, before, check); });
        }
    }
}

// Random text a set's tables are tested on: runs of ASCII, very long, long and short,
// the set's characters and what is not one, and characters cut short.
class TextMaker {
public:
    explicit TextMaker(std::uint32_t seed) : random_(seed) {}

    std::string Utf8Text() {
        static const char32_t Others[] = {0xE9, 0xA5, 0x20AC, 0x3000, 0x4E00, 0x6F22, 0xFEFF, 0xFF21, 0x1F600, 0x10FFFF, 0x0430};
        std::string text;
        for (int part = Below(12); part >= 0; --part) {
            switch (Below(16)) {
            case 0: text += static_cast<char>(0x80 + Below(128)); break;                    // not UTF-8
            case 1: text += Utf8(0xAC00 + Below(11172)).substr(0, 1 + Below(2)); break;   // cut short
            case 2: case 3: text += Utf8(Others[Below(std::size(Others))]); break;
            case 4: case 5: case 6: case 7: Ascii(text); break;
            default: text += Utf8(0xAC00 + Below(11172)); break;  // Hangul, not all in EUC-KR
            }
        }
        return text;
    }

    // Bytes as the tables of a set read them: ASCII runs, pairs of high
    // bytes (most of them characters in code page 949 and EUC-KR, two
    // characters in a single-byte set), pairs with a low trail byte, and
    // lone high bytes.
    std::string SetText() {
        std::string text;
        for (int part = Below(12); part >= 0; --part) {
            switch (Below(8)) {
            case 0: text += static_cast<char>(0x80 + Below(128)); break;
            case 1: text += {static_cast<char>(0x81 + Below(126)), static_cast<char>(0x41 + Below(63))}; break;
            case 2: case 3: Ascii(text); break;
            default: text += {static_cast<char>(0xA1 + Below(94)), static_cast<char>(0xA1 + Below(94))}; break;
            }
        }
        return text;
    }

    // Where to cut a text of `size` bytes into pieces, the last cut at its
    // end.
    std::vector<std::size_t> Cuts(std::size_t size) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at < size;) {
            at += 1 + Below(8);
            cuts.push_back(std::min(at, size));
        }
        if (cuts.empty()) cuts.push_back(0);
        return cuts;
    }

private:
    int Below(std::size_t n) { return static_cast<int>(random_() % n); }
    void Ascii(std::string& text) {
        // Now and then a long one: a text past 1,024 bytes converts in place.
        for (int i = Below(40) == 0 ? 1100 : Below(2) ? Below(6) : Below(50); i >= 0; --i) text += static_cast<char>(Below(2) ? 0x20 + Below(95) : "\r\n,;"[Below(4)]);
    }
    std::mt19937 random_;
};

struct Pair {
    const char* to;
    const char* from;
};

TEST_P(TableConversionOnEachPath, RandomTextWholeAndInPiecesAsIconv) {
    const Pair pairs[] = {{"CP949", "UTF-8"}, {"UTF-8", "CP949"}, {"EUC-KR", "UTF-8"}, {"UTF-8", "EUC-KR"},
                          {"EUC-KR", "CP949"}, {"CP949", "KOI8-R"}, {"CP1252", "UTF-8"}, {"UTF-8", "KOI8-R"},
                          {"UTF-8", "UTF-8"}};
    TextMaker maker(20261213);
    for (const Pair& pair : pairs) {
        CharsetConverter converter(pair.to, pair.from);
        Iconv reference(pair.to, pair.from);
        const bool fromUtf8 = std::string_view(pair.from) == "UTF-8";
        int differences = 0;
        for (int i = 0; i < 3000 && differences < 5; ++i) {
            const std::string text = fromUtf8 ? maker.Utf8Text() : maker.SetText();
            const auto cuts = maker.Cuts(text.size());
            const Outcome expected = Whole(reference, text);
            const Outcome actual = Whole(converter, text);
            const auto expectedPieces = InPieces(reference, text, cuts);
            const auto actualPieces = InPieces(converter, text, cuts);
            if (actual == expected && actualPieces == expectedPieces) continue;
            ++differences;
            ADD_FAILURE() << pair.from << " to " << pair.to << ", " << Hex(text) << ": " << actual << ", iconv: " << expected
                          << (actualPieces == expectedPieces ? "" : "; differs in pieces");
        }
        EXPECT_EQ(differences, 0);
    }
}

// Many texts at once, in one buffer, give each text's own conversion and
// stop: random batches of texts that convert and texts that do not, by the
// tables and by iconv.
TEST_P(TableConversionOnEachPath, EachTextOfABatchAsAlone) {
    const Pair pairs[] = {{"CP949", "UTF-8"}, {"UTF-8", "CP949"}, {"GB18030", "UTF-8"}, {"UTF-8", "ISO-2022-KR"}};
    TextMaker maker(1312);
    for (const Pair& pair : pairs) {
        CharsetConverter converter(pair.to, pair.from);
        CharsetConverter alone(pair.to, pair.from);
        const bool fromUtf8 = std::string_view(pair.from) == "UTF-8";
        for (int batch = 0; batch < 200; ++batch) {
            std::vector<std::string> texts(1 + batch % 40);
            for (std::string& text : texts) text = fromUtf8 ? maker.Utf8Text() : maker.SetText();
            const std::vector<std::string_view> views(texts.begin(), texts.end());
            const auto [out, ends, stops] = ConvertedAtOnce(converter, views);
            ASSERT_EQ(ends.size(), texts.size());
            const auto [expected, expectedEnds, expectedStops] =
                ConvertedOneByOne(texts.size(), [&](std::size_t i, std::string& into) { return alone.Convert(texts[i], into); });
            ASSERT_EQ(Hex(out), Hex(expected)) << pair.from << " to " << pair.to;
            ASSERT_EQ(ends, expectedEnds) << pair.from << " to " << pair.to;
            ASSERT_EQ(stops.size(), expectedStops.size()) << pair.from << " to " << pair.to;
            for (std::size_t i = 0; i < stops.size(); ++i) {
                EXPECT_EQ(stops[i].first, expectedStops[i].first);
                EXPECT_EQ((Outcome{"", stops[i].second}), (Outcome{"", expectedStops[i].second}));
            }
        }
    }
}

// Texts of code page 949 (or EUC-KR) for the passes that read them 64
// bytes at a time: characters that fill a given length, pairs of high bytes
// and pairs with a low trail byte among them, and now and then one thing
// that is not a character, or that the text ends inside, at a given place.
class PairTextMaker {
public:
    explicit PairTextMaker(std::uint32_t seed) : random_(seed) {}

    // Characters up to `length` bytes or one past, with `fault` (from
    // Faults, none when past them) in place of the characters from byte
    // `place` on, and then more characters.
    std::string Text(std::size_t length, std::size_t fault, std::size_t place) {
        std::string text;
        while (text.size() < length) {
            if (fault < std::size(Faults) && text.size() >= place) {
                text += Faults[fault];
                fault = std::size(Faults);
                continue;
            }
            text += Characters[random_() % std::size(Characters)];
        }
        if (fault < std::size(Faults)) text += Faults[fault];
        return text;
    }

    // A text of up to 70 bytes, one in four with a fault somewhere, one in
    // three ASCII alone (so that blocks of ASCII alone span texts too).
    std::string Short() {
        const std::size_t length = random_() % 71;
        if (random_() % 3 == 0) {
            std::string ascii;
            while (ascii.size() < length) ascii += static_cast<char>('0' + random_() % 75);
            return ascii;
        }
        const std::size_t fault = random_() % (4 * std::size(Faults));
        return Text(length, fault, length == 0 ? 0 : random_() % length);
    }

    // Hangul pairs (the first and last of code page 949's common ones), a
    // pair led by 81 and trailed by a letter (code page 949's own; not
    // EUC-KR), a symbol pair and ASCII.
    static inline const std::string Characters[] = {Bytes({0xB0, 0xA1}), Bytes({0xC8, 0xFE}), Bytes({0x81, 0x41}),
                                                    Bytes({0xA1, 0xA1}), "a", " ", "\r", "7"};
    // Bytes that are no character, pairs that are none (iconv reads both
    // bytes of A2 E8 first; a Hangul lead before FF, next to the range of
    // trail bytes its row fills), a user-defined pair, a lead byte before a
    // space, and a lead byte that is last if it ends the text.
    static inline const std::string Faults[] = {Bytes({0x80}), Bytes({0xFF}), Bytes({0xA2, 0xE8}), Bytes({0xB0, 0xFF}),
                                                Bytes({0xC9, 0xA1}), Bytes({0xB0, 0x20}), Bytes({0xB0})};

private:
    std::mt19937 random_;
};

// The bytes of a block of code page 949 from 0x80 up lead pairs from the
// start of each run of them, every other one (pair_leads.hpp), as reading
// the bytes in order finds them: a table of runs, then random blocks.
TEST(PairLeads, EveryOtherByteOfEachRunFromItsStart) {
    struct Case {
        std::uint64_t high;
        std::uint64_t leads;
    };
    const Case cases[] = {
        {0, 0}, {0b1, 0b1}, {0b11, 0b01}, {0b111, 0b101}, {0b110, 0b010}, {0b1011, 0b1001},
        {0b1111'0110, 0b0101'0010}, {~0ull, 0x5555555555555555}, {1ull << 63, 1ull << 63},
        {0xAAAAAAAAAAAAAAAA, 0xAAAAAAAAAAAAAAAA}, {0xC000000000000007, 0x4000000000000005},
        {0x7FFFFFFFFFFFFFFE, 0x2AAAAAAAAAAAAAAA},
    };
    for (const Case& c : cases) EXPECT_EQ(PairLeads(c.high), c.leads) << std::hex << c.high;
    std::mt19937_64 random(949);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t high = i % 2 ? random() | random() : random();
        std::uint64_t leads = 0;
        bool trail = false;
        for (int b = 0; b < 64; ++b) {
            const bool lead = !trail && (high >> b & 1) != 0;
            leads |= std::uint64_t{lead} << b;
            trail = lead;
        }
        ASSERT_EQ(PairLeads(high), leads) << std::hex << high;
    }
}

// Code page 949 and EUC-KR read 64 bytes at a time, anything unusual left
// to the loop that reads a character at a time: texts of every length to
// past two blocks, whole and with each kind of fault at every place, each
// converted to UTF-8 and checked alone at the end of a page, and short
// texts one after another as a batch's results lie, converted and checked
// together: each as iconv does it alone, nothing read past the end; and
// each text alone as the loop converts it without the vector pass.
TEST_P(TableConversionOnEachPath, PairSetsBlockByBlockAsIconv) {
    PageEnd page;
    const auto utf8 = CodePage::Find("UTF-8");
    for (const char* name : {"CP949", "EUC-KR"}) {
        const auto set = CodePage::Find(name);
        ASSERT_TRUE(set) << name;
        CharsetConverter converter("UTF-8", name);
        Iconv reference("UTF-8", name);
        const auto check = SequenceCheck::For(name);
        ASSERT_TRUE(check);
        PairTextMaker maker(22);
        int differences = 0;
        const auto expect = [&](std::string_view text) {
            const std::string_view placed = page.Place(text);
            const Outcome expected = Whole(reference, text);
            const Outcome actual = Whole(converter, placed);
            Outcome loop;
            loop.stop = ConvertByTables(*set, *utf8, placed, loop.out, false);
            const auto invalid = check->FirstInvalid(placed);
            const bool checked = invalid.has_value() == expected.stop.has_value() &&
                                 (!invalid || *invalid == expected.stop->offset);
            if ((actual == expected && loop == expected && checked) || ++differences > 5) return;
            ADD_FAILURE() << name << ", " << Hex(text) << ": " << actual << ", iconv: " << expected
                          << ", the loop alone: " << loop << (checked ? "" : "; the check differs");
        };
        for (std::size_t length = 0; length <= 140; ++length) {
            expect(maker.Text(length, std::size(PairTextMaker::Faults), 0));
            for (std::size_t place = 0; place <= length; ++place) {
                expect(maker.Text(length, (length + place) % std::size(PairTextMaker::Faults), place));
            }
        }
        EXPECT_EQ(differences, 0);
        for (int batch = 0; batch < 2000; ++batch) {
            // Up to a page of texts, and now and then more of them than the
            // pass takes at once.
            std::vector<std::string> texts;
            std::string all;
            for (std::string text = maker.Short(); texts.size() <= static_cast<std::size_t>(batch % 100) &&
                                                   all.size() + text.size() <= 4096;
                 text = maker.Short()) {
                all += text;
                texts.push_back(text);
            }
            const std::string_view placed = page.Place(all);
            std::vector<std::string_view> views;
            std::vector<std::size_t> offsets{0};
            for (const std::string& text : texts) {
                views.push_back(placed.substr(offsets.back(), text.size()));
                offsets.push_back(offsets.back() + text.size());
            }
            const auto [out, ends, stops] = ConvertedAtOnce(converter, views);
            const auto [expected, expectedEnds, expectedStops] = ConvertedOneByOne(
                texts.size(), [&](std::size_t i, std::string& into) { return reference.Convert(texts[i], into); });
            const std::size_t valid = expectedStops.empty() ? texts.size() : expectedStops.front().first;
            ASSERT_EQ(check->ValidTexts(placed, offsets), valid) << name << ", " << Hex(all);
            ASSERT_EQ(Hex(out), Hex(expected)) << name << ", " << Hex(all);
            ASSERT_EQ(ends, expectedEnds) << name << ", " << Hex(all);
            ASSERT_EQ(stops.size(), expectedStops.size()) << name << ", " << Hex(all);
            for (std::size_t i = 0; i < stops.size(); ++i) {
                EXPECT_EQ(stops[i].first, expectedStops[i].first);
                EXPECT_EQ((Outcome{"", stops[i].second}), (Outcome{"", expectedStops[i].second}));
            }
        }
    }
}

// The check of a text against its set stops where iconv's conversion out
// of the set does.
TEST_P(SequenceCheckOnEachPath, FirstInvalidWhereIconvStops) {
    EXPECT_FALSE(SequenceCheck::For("ISO-2022-KR"));
    TextMaker maker(1213);
    for (const char* name : TableSets) {
        const auto check = SequenceCheck::For(name);
        ASSERT_TRUE(check) << name;
        Iconv reference(std::string_view(name) == "UTF-8" ? "UTF-16LE" : "UTF-8", name);
        for (int i = 0; i < 3000; ++i) {
            const std::string text = std::string_view(name) == "UTF-8" ? maker.Utf8Text() : maker.SetText();
            std::string out;
            const auto stop = reference.Convert(text, out);
            const auto invalid = check->FirstInvalid(text);
            ASSERT_EQ(invalid.has_value(), stop.has_value()) << name << ": " << Hex(text);
            if (stop) {
                ASSERT_EQ(*invalid, stop->offset) << name << ": " << Hex(text);
            }
        }
    }
}

CHARSET_ON_EACH_PATH(TableConversionOnEachPath);
CHARSET_ON_EACH_PATH(SequenceCheckOnEachPath);

}  // namespace
