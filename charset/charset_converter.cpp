#include "charset_converter.hpp"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "code_page.hpp"
#include "table_conversion.hpp"

CharsetConverter::CharsetConverter(const std::string& to, const std::string& from)
    : cd_(iconv_open(to.c_str(), from.c_str())), from_(from), to_(to) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("no conversion from character set " + from + " to " + to);
    }
    if (auto fromPage = CodePage::Find(from)) {
        if (auto toPage = CodePage::Find(to)) {
            fromPage_ = std::move(fromPage);
            toPage_ = std::move(toPage);
        }
    }
}

CharsetConverter::~CharsetConverter() {
    iconv_close(cd_);
}

std::optional<CharsetConverter::Stop> CharsetConverter::Convert(std::string_view text, std::string& out) {
    if (fromPage_) return ConvertByTables(*fromPage_, *toPage_, text, out);
    Restart();
    return ConvertPiece(text, true, out);
}

void CharsetConverter::ConvertEach(std::span<const std::string_view> texts, std::string& out,
                                   std::vector<std::size_t>& ends, std::vector<std::pair<std::size_t, Stop>>& stops) {
    if (fromPage_) {
        const std::size_t room = RoomToConvert(texts);
        if (roomSize_ < room) {
            room_ = std::make_unique_for_overwrite<unsigned char[]>(room);
            roomSize_ = room;
        }
        return ConvertEachByTables(*fromPage_, *toPage_, texts, room_.get(), out, ends, stops);
    }
    ends.resize(texts.size());
    stops.clear();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t start = out.size();
        if (const auto stop = Convert(texts[i], out)) {
            out.resize(start);
            stops.emplace_back(i, *stop);
        }
        ends[i] = out.size();
    }
}

void CharsetConverter::Restart() {
    if (fromPage_) return;  // the tables' sets have no state
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
}

std::optional<CharsetConverter::Stop> CharsetConverter::ConvertPiece(std::string_view piece, bool last,
                                                                      std::string& out) {
    if (fromPage_) return ConvertByTables(*fromPage_, *toPage_, piece, out);
    char* in = const_cast<char*>(piece.data());  // iconv does not write through it
    std::size_t inLeft = piece.size();
    char buffer[4096];
    for (;;) {
        char* at = buffer;
        std::size_t room = sizeof buffer;
        const bool flushing = inLeft == 0;
        // The shift state is written back to the initial one after the last
        // piece only: a stateful set carries it from piece to piece.
        if (flushing && !last) return std::nullopt;
        const std::size_t result =
            flushing ? iconv(cd_, nullptr, nullptr, &at, &room) : iconv(cd_, &in, &inLeft, &at, &room);
        // Taken before appending: growing `out` may set errno (ENOMEM from
        // a failed mmap that malloc then made up for) without failing.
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

namespace {

// Whether the character set `name` writes each ASCII character, the line
// break, the carriage return and the zero byte among them, as the one byte
// of its code and with no shift sequence around it, each alone and all in
// one text, both ways: the tool finds line breaks and zero bytes in the
// bytes before it converts them, and the cipher reads a text up to its first
// zero byte. EBCDIC sets, UTF-7 and stateful sets such as ISO-2022-KR do not.
bool KeepsAscii(const std::string& name) {
    CharsetConverter fromSet("UTF-8", name);
    CharsetConverter toSet(name, "UTF-8");
    std::string ascii;
    for (int code = 0; code < 0x80; ++code) ascii += static_cast<char>(code);
    const auto same = [](CharsetConverter& converter, std::string_view text) {
        std::string out;
        return !converter.Convert(text, out) && out == text;
    };
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const std::string_view character = std::string_view(ascii).substr(i, 1);
        if (!same(fromSet, character) || !same(toSet, character)) return false;
    }
    return same(fromSet, ascii) && same(toSet, ascii);
}

// KeepsAscii, asked of iconv once per name: a database may name the
// character set again on every row. The answers are few, as only names
// iconv knows get here; the cache starts over should it ever fill up with
// spellings of them.
bool KeepsAsciiCached(const std::string& name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, bool> answers;
    constexpr std::size_t MostAnswers = 64;
    {
        const std::lock_guard lock(mutex);
        if (const auto found = answers.find(name); found != answers.end()) return found->second;
    }
    const bool keeps = KeepsAscii(name);
    const std::lock_guard lock(mutex);
    if (answers.size() >= MostAnswers) answers.clear();
    answers.emplace(name, keeps);
    return keeps;
}

}  // namespace

void CheckCipherCharset(const std::string& name, const std::string& from) {
    if (name.empty()) throw std::runtime_error("the character set's name is empty");
    // iconv keeps only letters, digits and "_-.,:/" of a name, and reads
    // what is left when that is nothing as the process's locale character
    // set, which differs from one program to the next.
    const auto letterOrDigit = [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    if (std::none_of(name.begin(), name.end(), letterOrDigit)) {
        throw std::runtime_error("character set '" + name + "' refused: iconv reads a name without letters or "
                                 "digits as the locale's character set, which differs from program to program");
    }
    if (name.find('/') != std::string::npos) {
        throw std::runtime_error("character set '" + name +
                                 "' refused: suffixes such as //IGNORE and //TRANSLIT would drop or replace "
                                 "characters; give the character set's name alone");
    }
    std::string probe;
    CharsetConverter(name, from).Convert("A", probe);
    if (probe.find('\0') != std::string::npos) {
        throw CharsetWithZeroBytes("character set '" + name +
                                   "' refused: it encodes text with zero bytes, and a text ends at its first "
                                   "zero byte");
    }
    if (!KeepsAsciiCached(name)) {
        throw std::runtime_error("character set '" + name +
                                 "' refused: it does not encode the ASCII characters, line breaks and the zero "
                                 "byte among them, as their own single bytes");
    }
}
