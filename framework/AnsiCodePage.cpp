#include "AnsiCodePage.hpp"

#include <iconv.h>

#include <QList>

#include <cerrno>
#include <cstring>

namespace {

constexpr const char* AnsiCodePage = "CP949";

// An iconv conversion descriptor, closed when it leaves scope.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw EEncodingError(std::string("no conversion from ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of [in, in + inLeft) as it can, appending to `out`.
    // Returns 0 when all of it converted, else the errno that stopped it, with
    // `in` and `inLeft` at the input it stopped at.
    int Convert(char*& in, std::size_t& inLeft, std::string& out) {
        char buffer[256];
        while (inLeft > 0) {
            char* at = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t result = iconv(cd_, &in, &inLeft, &at, &room);
            out.append(buffer, static_cast<std::size_t>(at - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) return errno;
        }
        return 0;
    }

private:
    iconv_t cd_;
};

QString Describe(char32_t character) {
    const QString codePoint = QString::number(character, 16).toUpper().rightJustified(4, u'0');
    return QStringLiteral("\"%1\" (U+%2)").arg(QString::fromUcs4(&character, 1), codePoint);
}

}  // namespace

AnsiString ToAnsi(const QString& text) {
    QList<uint> characters = text.toUcs4();
    Converter converter(AnsiCodePage, "UTF-32LE");
    char* in = reinterpret_cast<char*>(characters.data());
    std::size_t inLeft = characters.size() * sizeof(uint);
    AnsiString out;
    if (converter.Convert(in, inLeft, out) != 0) {
        char32_t character;
        std::memcpy(&character, in, sizeof character);
        throw EEncodingError(("The character " + Describe(character) +
                              " cannot be written in code page 949").toStdString());
    }
    return out;
}

QString FromAnsi(std::string_view bytes) {
    std::string copy(bytes);  // iconv's input pointer is not const
    Converter converter("UTF-8", AnsiCodePage);
    char* in = copy.data();
    std::size_t inLeft = copy.size();
    std::string utf8;
    while (converter.Convert(in, inLeft, utf8) != 0) {
        utf8 += "\xEF\xBF\xBD";  // U+FFFD for the byte that does not decode
        ++in;
        --inLeft;
    }
    return QString::fromStdString(utf8);
}
