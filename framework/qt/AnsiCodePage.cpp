/*
 * Converts between Qt strings and code page 949 bytes through CharsetConverter. ToAnsi encodes
 * from UTF-32LE and throws EEncodingError naming the first character the code page lacks.
 * Utf8FromAnsi decodes to UTF-8, putting U+FFFD in place of each byte that fails and carrying on
 * after it. FromAnsi builds its QString from that UTF-8.
 */
#include "AnsiCodePage.hpp"

#include <QList>
#include <cstring>

#include "charset_converter.hpp"

namespace {

constexpr const char* AnsiCodePage = "CP949";

QString Describe(char32_t character) {
    // Upper-case hex, padded to at least four digits: 0xE9 gives "00E9", while 0x1F600 keeps all
    // five, "1F600".
    const QString codePoint = QString::number(character, 16).toUpper().rightJustified(4, u'0');
    return QStringLiteral("\"%1\" (U+%2)").arg(QString::fromUcs4(&character, 1), codePoint);
}

}  // namespace

AnsiString ToAnsi(const QString& text) {
    // From UTF-32, so that where the conversion stops is one whole character.
    const QList<uint> characters = text.toUcs4();
    const std::string_view utf32(reinterpret_cast<const char*>(characters.data()),
                                 static_cast<std::size_t>(characters.size()) * sizeof(uint));
    CharsetConverter converter(AnsiCodePage, "UTF-32LE");
    AnsiString out;
    if (const auto stop = converter.Convert(utf32, out)) {
        char32_t character;
        // The stop offset counts bytes of the UTF-32 view, four per character, so it lands on the
        // start of the offending character; memcpy reads it without relying on the alignment of
        // that address.
        std::memcpy(&character, utf32.data() + stop->offset, sizeof character);
        throw EEncodingError(("The character " + Describe(character) +
                              " cannot be written in code page 949").toStdString());
    }
    return out;
}

std::string Utf8FromAnsi(std::string_view bytes) {
    CharsetConverter converter("UTF-8", AnsiCodePage);
    std::string utf8;
    // Each pass converts what is left of `bytes`. A stop at offset 3 drops four bytes from the
    // front, the bad one included. A run of bad bytes therefore gives one U+FFFD per byte.
    while (const auto stop = converter.Convert(bytes, utf8)) {
        utf8 += "\xEF\xBF\xBD";  // U+FFFD for the byte that does not decode
        bytes.remove_prefix(stop->offset + 1);
    }
    return utf8;
}

QString FromAnsi(std::string_view bytes) {
    return QString::fromStdString(Utf8FromAnsi(bytes));
}
