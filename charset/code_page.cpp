#include "code_page.hpp"

#include "charset_name.hpp"
#include "pair_leads.hpp"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace {

// One question to iconv: what `input` converts to, alone, from the initial
// state (from where the question before left `cd` when `restart` is
// false), with nothing flushed after it (a decoder that holds a character
// back shows as one that gives nothing).
struct Answer {
    std::size_t used;   // input bytes converted
    int error;          // 0, EILSEQ or EINVAL
    std::size_t count;  // output bytes
    unsigned char out[16];
};

Answer Ask(iconv_t cd, const unsigned char* input, std::size_t size, bool restart = true) {
    Answer answer{};
    if (restart) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(input));  // iconv does not write through it
    std::size_t inLeft = size;
    char* at = reinterpret_cast<char*>(answer.out);
    std::size_t room = sizeof answer.out;
    const std::size_t result = iconv(cd, &in, &inLeft, &at, &room);
    answer.error = result == static_cast<std::size_t>(-1) ? errno : 0;
    answer.used = size - inLeft;
    answer.count = sizeof answer.out - room;
    return answer;
}

// iconv's name for the code points the tables are asked about and given
// in: four bytes each, lowest first, as Utf32 writes them and OneCodePoint
// reads them. On a little-endian processor that is its own wide
// characters, which glibc converts in one step fewer than UTF-32LE; they
// let surrogates through, which OneCodePoint refuses as UTF-32LE would.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
static_assert(sizeof(wchar_t) == 4);
constexpr const char* CodePoints = "WCHAR_T";
#else
constexpr const char* CodePoints = "UTF-32LE";
#endif

// The one code point, a character, of an answer in CodePoints that
// converted all its input.
bool OneCodePoint(const Answer& answer, std::size_t size, std::uint32_t& code) {
    if (answer.error != 0 || answer.used != size || answer.count != 4) return false;
    code = answer.out[0] | answer.out[1] << 8 | answer.out[2] << 16 | static_cast<std::uint32_t>(answer.out[3]) << 24;
    return code < 0xD800 || (code >= 0xE000 && code <= 0x10FFFF);
}

// iconv's question of where a character is not in the set: nothing of the
// input converted, and EILSEQ.
bool Refused(const Answer& answer) {
    return answer.used == 0 && answer.error == EILSEQ;
}

struct Converter {
    explicit Converter(const std::string& to, const std::string& from) : cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (Open()) iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Open() const { return cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t cd;
};

// An encoder entry: the length, then the bytes, first one lowest.
std::uint32_t Entry(const unsigned char* bytes, std::size_t length) {
    std::uint32_t entry = static_cast<std::uint32_t>(length) << 24;
    for (std::size_t i = 0; i < length; ++i) entry |= std::uint32_t{bytes[i]} << 8 * i;
    return entry;
}

// The code points BuildEncoder asks iconv about in one call: 0xD800 and
// 0xE000, where the surrogates that have no entry start and end, are
// multiples of it.
constexpr char32_t EncoderRun = 1024;

void Utf32(char32_t code, unsigned char* out) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(code >> 8 * i);
}

}  // namespace

std::shared_ptr<const CodePage> CodePage::Find(const std::string& name) {
    // Few sets are asked for, but a database may name any; the cache starts
    // over should it fill up, and converters keep the tables they hold.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const CodePage>> pages;
    constexpr std::size_t MostPages = 64;
    const std::lock_guard lock(mutex);
    if (const auto found = pages.find(name); found != pages.end()) return found->second;
    auto page = Build(name);
    if (pages.size() >= MostPages) pages.clear();
    pages.emplace(name, page);
    return page;
}

CodePage::~CodePage() {
    if (astral_ != reinterpret_cast<iconv_t>(-1)) iconv_close(astral_);
}

std::shared_ptr<const CodePage> CodePage::Build(const std::string& name) {
    if (!Converter("UTF-32LE", name).Open()) return nullptr;
    if (NamesUtf8(name)) return std::shared_ptr<const CodePage>(new CodePage(name, true));
    if (name.find('/') != std::string::npos) return nullptr;
    std::shared_ptr<CodePage> page(new CodePage(name, false));
    if (!page->BuildDecoder() || !page->BuildEncoder()) return nullptr;
    page->BuildUtf8();
    page->astral_ = iconv_open(name.c_str(), "UTF-32LE");
    if (page->astral_ == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return page;
}

// Asks iconv what every byte, and every pair of bytes starting with a byte
// that is not a character alone, decodes to. False when the set is not one
// these tables can hold.
bool CodePage::BuildDecoder() {
    const Converter decoder(CodePoints, name_);
    if (!decoder.Open()) return false;
    bool leads = false;
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        const Answer answer = Ask(decoder.cd, &byte, 1);
        std::uint32_t code;
        if (OneCodePoint(answer, 1, code) && code < 0x10000) {
            bytes_[b] = code;
        } else if (Refused(answer)) {
            bytes_[b] = NoCharacter;
        } else if (answer.used == 0 && answer.error == EINVAL) {
            bytes_[b] = LeadByte;
            leads = true;
        } else {
            return false;
        }
        if (b < 0x80 && bytes_[b] != b) return false;
    }
    if (!leads) return true;
    pairs_.assign(0x10000, NoCharacter);
    // Starting iconv over costs as much as a question. A pair read whole
    // into one code point with no error, or refused with nothing read,
    // leaves the decoder of a set of pairs as it was, so the question after
    // such an answer goes on from there; after any other answer the
    // decoder starts over. (A decoder that kept something from such a pair
    // would give the next one more or less than one code point, which
    // makes the set one the tables do not hold.)
    bool restart = true;
    for (unsigned lead = 0x80; lead < 256; ++lead) {
        if (bytes_[lead] != LeadByte) continue;
        for (unsigned trail = 0; trail < 256; ++trail) {
            const unsigned char pair[] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            const Answer answer = Ask(decoder.cd, pair, 2, restart);
            std::uint32_t code;
            const bool read = OneCodePoint(answer, 2, code);
            restart = !read && !Refused(answer);
            if (read && code < 0x10000) {
                pairs_[lead << 8 | trail] = code;
            } else if (answer.used == 2 && answer.error == EILSEQ && answer.count == 0) {
                pairs_[lead << 8 | trail] = NoCharacterPast;
            } else if (!Refused(answer)) {
                return false;  // longer characters, or a pair read otherwise
            }
        }
    }
    return true;
}

// Asks iconv what every code point of the Basic Multilingual Plane encodes
// to. False when the set is not one these tables can hold.
bool CodePage::BuildEncoder() {
    const Converter encoder(name_, CodePoints);
    if (!encoder.Open()) return false;
    const Converter skipping(name_ + "//IGNORE", CodePoints);
    encoder_.assign(0x10000, 0);
    for (char32_t first = 0; first < 0x10000; first += EncoderRun) {
        if (first >= 0xD800 && first < 0xE000) continue;  // not characters: no entry
        if (skipping.Open() && EncodeRun(skipping.cd, first)) continue;
        for (char32_t code = first; code < first + EncoderRun; ++code) {
            if (!EncodeAlone(encoder.cd, code)) return false;
        }
    }
    for (char32_t code = 0; code < 0x80; ++code) {
        if (encoder_[code] != (1u << 24 | code)) return false;
    }
    return true;
}

// The entry of `code` from iconv's conversion of it alone. False when the
// set is not one these tables can hold.
bool CodePage::EncodeAlone(iconv_t cd, char32_t code) {
    unsigned char in[4];
    Utf32(code, in);
    const Answer answer = Ask(cd, in, 4);
    if (answer.error == 0 && answer.used == 4 && answer.count >= 1 && answer.count <= 3) {
        encoder_[code] = Entry(answer.out, answer.count);
    } else if (!Refused(answer)) {
        return false;
    }
    return true;
}

// Fills the entries of the EncoderRun code points from `first` on from one
// conversion, by `skipping`, which passes over the code points not in the
// set (those iconv refuses alone, in the stateless sets the tables hold):
// asking iconv for each alone would take most of the tool's start-up.
// Each goes in followed by a line break, which marks where its bytes end;
// one not in the set leaves no bytes before its line break. False, with
// nothing settled, unless the output splits into a line break and up to
// three bytes before it for each code point (the first run, where the line
// break is one of them, is asked alone).
bool CodePage::EncodeRun(iconv_t skipping, char32_t first) {
    constexpr char32_t count = EncoderRun;
    unsigned char in[8 * count];
    for (char32_t i = 0; i < count; ++i) {
        Utf32(first + i, in + 8 * i);
        Utf32(U'\n', in + 8 * i + 4);
    }
    unsigned char out[8 * count];
    iconv(skipping, nullptr, nullptr, nullptr, nullptr);
    char* inAt = reinterpret_cast<char*>(in);
    std::size_t inLeft = 8 * count;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t room = sizeof out;
    while (inLeft > 0) {
        const std::size_t left = inLeft;
        // Skipping says EILSEQ after going on past what it skipped.
        if (iconv(skipping, &inAt, &inLeft, &outAt, &room) == static_cast<std::size_t>(-1) &&
            (errno != EILSEQ || inLeft == left)) {
            return false;
        }
    }
    const std::size_t written = sizeof out - room;
    std::uint32_t entries[count];
    std::size_t at = 0;
    for (char32_t i = 0; i < count; ++i) {
        // Up to three bytes, then the line break: looked for byte by byte,
        // as it is never far.
        std::size_t length = 0;
        while (length < 4 && at + length < written && out[at + length] != '\n') ++length;
        if (length == 4 || at + length == written) return false;
        entries[i] = length == 0 ? 0 : Entry(out + at, length);
        at += length + 1;
    }
    if (at != written) return false;
    std::copy(entries, entries + count, encoder_.begin() + first);
    return true;
}

void CodePage::BuildUtf8() {
    const auto word = [](std::uint32_t code) -> std::uint32_t {
        if (code >= 0x10000) return 0;
        unsigned char bytes[6];
        const int length = EncodeUtf8(code, bytes);
        std::uint32_t entry = static_cast<std::uint32_t>(length) << 24;
        for (int i = 0; i < length; ++i) entry |= std::uint32_t{bytes[i]} << 8 * i;
        return entry;
    };
    for (int b = 0; b < 256; ++b) utf8Bytes_[b] = word(bytes_[b]);
    // The rows of bytes that lead no pair hold no character.
    utf8Pairs_.assign(pairs_.size(), 0);
    for (unsigned lead = 0; lead < 256 && !pairs_.empty(); ++lead) {
        if (bytes_[lead] != LeadByte) continue;
        for (unsigned i = lead << 8; i < (lead + 1) << 8; ++i) utf8Pairs_[i] = word(pairs_[i]);
    }
    highBytesLead_ = !pairs_.empty();
    for (int b = 0x80; b < 256; ++b) {
        if (bytes_[b] != LeadByte && bytes_[b] != NoCharacter) highBytesLead_ = false;
    }
    if (pairs_.empty()) return;
    for (unsigned lead = 0x80; lead < 256; ++lead) {
        std::uint8_t missing = 0;
        for (unsigned trail = 0; trail < 256; ++trail) {
            if (utf8Pairs_[lead << 8 | trail] == 0) missing |= PairTrailBit(trail);
        }
        pairRows_[lead - 0x80] = static_cast<std::uint8_t>(0x0F & ~missing);
    }
}

int CodePage::EncodeAstral(char32_t code, unsigned char* out) const {
    if (code > 0x10FFFF) return NotInSet;  // from glibc's UTF-8 reading; no set has it
    unsigned char in[4];
    Utf32(code, in);
    const std::lock_guard lock(astralMutex_);
    const Answer answer = Ask(astral_, in, 4);
    if (answer.error != 0 || answer.used != 4 || answer.count > 6) return NotInSet;  // as long as UTF-8's 4 bytes at most 1.5 times
    for (std::size_t i = 0; i < answer.count; ++i) out[i] = answer.out[i];
    return static_cast<int>(answer.count);
}
