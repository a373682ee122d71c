/*
 * Wraps one iconv conversion descriptor, opened for a pair of character sets and closed with the
 * object, and converts whole texts through it. Convert resets the descriptor, passes the text
 * through a fixed buffer, appending each filled chunk to the output, and ends with a flush call.
 * The first sequence that fails becomes a message naming its bytes and its byte offset, counted
 * from 1.
 */
#include "charset.hpp"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

CharsetConverter::CharsetConverter(const std::string& to, const std::string& from)
    : cd_(iconv_open(to.c_str(), from.c_str())), from_(from), to_(to) {
    // iconv_open reports failure with (iconv_t)-1, not with a null descriptor.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("no conversion from character set " + from + " to " + to);
    }
}

CharsetConverter::~CharsetConverter() {
    iconv_close(cd_);
}

namespace {

// The bytes of a sequence, as "C7 D1", and the character itself when it is
// valid UTF-8 text.
std::string Describe(std::string_view bytes, const std::string& charset) {
    std::string hex;
    for (unsigned char b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%s%02X", hex.empty() ? "" : " ", b);
        hex += two;
    }
    std::string description;
    if (charset == "UTF-8") description.append("\"").append(bytes).append("\" (bytes ").append(hex).append(")");
    else description.append("bytes ").append(hex);
    return description;
}

std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    // A continuation byte or a lead above 0xF7 is described as a single byte.
    return 1;
}

}  // namespace

std::optional<std::string> CharsetConverter::Convert(std::string_view text, std::string& out) {
    out.clear();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char* in = const_cast<char*>(text.data());        // iconv does not write through it
    std::size_t inLeft = text.size();
    char buffer[4096];
    for (;;) {
        char* at = buffer;
        std::size_t room = sizeof buffer;
        // Once all input is consumed, a call with no input writes any closing shift sequence the
        // target needs, and only its success ends the conversion.
        const bool flushing = inLeft == 0;
        const std::size_t result =
            flushing ? iconv(cd_, nullptr, nullptr, &at, &room) : iconv(cd_, &in, &inLeft, &at, &room);
        out.append(buffer, static_cast<std::size_t>(at - buffer));
        if (result != static_cast<std::size_t>(-1)) {
            if (flushing) return std::nullopt;
            continue;
        }
        // E2BIG only means the buffer filled; its contents were appended above, so the next pass
        // goes on from where in stopped.
        if (errno == E2BIG) continue;
        const std::size_t offset = static_cast<std::size_t>(in - text.data());
        // in points at the failing sequence. For example, converting from UTF-8 the text "ab"
        // followed by a lone C3 byte fails with EINVAL at offset 2. The lead byte gives a length
        // of 2, clamped to the 1 byte left, so the message reports byte 3.
        std::size_t length = from_ == "UTF-8" ? Utf8SequenceLength(static_cast<unsigned char>(*in)) : 2;
        length = std::min(length, text.size() - offset);
        const std::string what = errno == EINVAL ? "incomplete character" : "character";
        return what + " " + Describe(text.substr(offset, length), from_) + " at byte " +
               std::to_string(offset + 1) + " cannot be converted from " + from_ + " to " + to_;
    }
}
