/*
 * Win32 conversions between UTF-16 and code page 949, and between UTF-16 and UTF-8. Each 949
 * conversion first tries the whole text in one call. If that fails, AnsiFromWide goes one
 * character at a time to name the first one that will not encode. WideFromAnsi instead decodes one
 * lead/trail pair or single byte at a time, putting U+FFFD for what fails.
 */
#include "AnsiCodePage.hpp"

#include <windows.h>

#include <cstdio>

namespace {

constexpr UINT AnsiCodePage = 949;

// `text` converted from the code page `codePage` with `flags`; false when
// MB_ERR_INVALID_CHARS is among them and a sequence does not decode.
bool ToWide(UINT codePage, DWORD flags, std::string_view text, std::wstring& out) {
    out.clear();
    // Empty input is handled here, since the API rejects a zero-length source and the result would
    // be read as failure.
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    // Two calls: the first measures the output length, and the second must fill exactly that many
    // units.
    const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length == 0) return false;
    out.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(codePage, flags, text.data(), size, out.data(), length) == length;
}

// `text` in code page 949; false when a character has no form there.
bool ToAnsi(std::wstring_view text, AnsiString& out) {
    out.clear();
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    // With WC_NO_BEST_FIT_CHARS, a character lacking an exact form sets usedDefault instead of
    // quietly becoming a look-alike.
    const int length = WideCharToMultiByte(AnsiCodePage, WC_NO_BEST_FIT_CHARS, text.data(), size,
                                           nullptr, 0, nullptr, &usedDefault);
    if (length == 0 || usedDefault) return false;
    out.resize(static_cast<std::size_t>(length));
    return WideCharToMultiByte(AnsiCodePage, WC_NO_BEST_FIT_CHARS, text.data(), size, out.data(),
                               length, nullptr, &usedDefault) == length &&
           !usedDefault;
}

// The length of the UTF-16 character at the start of `text`: 2 for a
// surrogate pair, else 1.
std::size_t CharacterLength(std::wstring_view text) {
    // A lone surrogate counts as one unit of its own.
    return text.size() >= 2 && IS_HIGH_SURROGATE(text[0]) && IS_LOW_SURROGATE(text[1]) ? 2 : 1;
}

char32_t CodePoint(std::wstring_view character) {
    if (character.size() == 2) {
        // E.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(character[0]) - 0xD800) << 10) +
               (static_cast<char32_t>(character[1]) - 0xDC00);
    }
    return character[0];
}

}  // namespace

AnsiString AnsiFromWide(std::wstring_view text) {
    AnsiString out;
    if (ToAnsi(text, out)) return out;
    // Find the first character that does not convert, to name it.
    AnsiString ignored;
    // Steps by whole characters, so a surrogate pair is tried as one unit.
    for (std::size_t at = 0; at < text.size();) {
        const std::wstring_view character = text.substr(at, CharacterLength(text.substr(at)));
        if (!ToAnsi(character, ignored)) {
            char codePoint[16];
            // %04X pads to four digits: 0xE9 prints as U+00E9, and code points above FFFF print
            // with five.
            std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(CodePoint(character)));
            throw EEncodingError("The character \"" + Utf8FromWide(character) + "\" (" + codePoint +
                                 ") cannot be written in code page 949");
        }
        at += character.size();
    }
    // Reached when every character converts alone but the whole text still fails.
    throw EEncodingError("The text cannot be written in code page 949");
}

std::wstring WideFromAnsi(std::string_view bytes) {
    std::wstring out;
    if (ToWide(AnsiCodePage, MB_ERR_INVALID_CHARS, bytes, out)) return out;
    // Character by character: a lead byte and its trail byte, or one byte.
    out.clear();
    std::wstring character;
    for (std::size_t at = 0; at < bytes.size();) {
        // A lead byte counts as a pair only when another byte follows; a lead byte at the very end
        // goes to the one-byte branch.
        const bool pair = at + 1 < bytes.size() && IsDBCSLeadByteEx(AnsiCodePage, static_cast<BYTE>(bytes[at]));
        if (pair && ToWide(AnsiCodePage, MB_ERR_INVALID_CHARS, bytes.substr(at, 2), character)) {
            out += character;
            at += 2;
        } else if (!pair && ToWide(AnsiCodePage, MB_ERR_INVALID_CHARS, bytes.substr(at, 1), character)) {
            out += character;
            at += 1;
        } else {
            // Only one byte is skipped, so the byte after a failed pair is tried again as the
            // start of a character.
            out += L'\uFFFD';
            at += 1;
        }
    }
    return out;
}

std::wstring WideFromUtf8(std::string_view text) {
    std::wstring out;
    // ToWide's result is ignored; if the sizing call fails, the string stays empty.
    ToWide(CP_UTF8, 0, text, out);
    return out;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // If the sizing call fails, length is 0 and the result is empty.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::string Utf8FromAnsi(std::string_view bytes) {
    // Goes through UTF-16, so bytes that do not decode come out as the UTF-8 form of U+FFFD.
    return Utf8FromWide(WideFromAnsi(bytes));
}
