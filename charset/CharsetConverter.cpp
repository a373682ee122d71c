#include "CharsetConverter.hpp"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

CharsetConverter::CharsetConverter(const std::string& to, const std::string& from)
    : cd_(iconv_open(to.c_str(), from.c_str())), from_(from), to_(to) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("no conversion from character set " + from + " to " + to);
    }
}

CharsetConverter::~CharsetConverter() {
    iconv_close(cd_);
}

std::optional<CharsetConverter::Stop> CharsetConverter::Convert(std::string_view text, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char* in = const_cast<char*>(text.data());        // iconv does not write through it
    std::size_t inLeft = text.size();
    char buffer[4096];
    for (;;) {
        char* at = buffer;
        std::size_t room = sizeof buffer;
        const bool flushing = inLeft == 0;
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
        return Stop{static_cast<std::size_t>(in - text.data()), error == EINVAL};
    }
}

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
        throw std::runtime_error("character set '" + name +
                                 "' refused: it encodes text with zero bytes, and a text ends at its first "
                                 "zero byte");
    }
}
