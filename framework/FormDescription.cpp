/*
 * Parses a form description by recursive descent and checks value kinds on access. Reader keeps
 * one cursor and a line count; ReadObject recurses for nested objects, and ReadValue picks a
 * value's kind from its first character. Quoted string pieces are decoded from code page 949, and
 * #n pieces are encoded as UTF-8. Every malformed text throws EReadError naming the source and the
 * line.
 */
#include "FormDescription.hpp"

#include <cctype>
#include <charconv>
#include <limits>

#include "AnsiText.hpp"
#include "SysUtils.hpp"

int PropertyValue::AsInteger() const {
    // Each accessor throws unless the variant holds its kind.
    const auto* number = std::get_if<long long>(&value);
    if (number == nullptr) throw EReadError("an integer was expected");
    // Values are held as long long, so 3000000000 parses but fails here instead of wrapping.
    if (*number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
        throw EReadError("integer out of range");
    }
    return static_cast<int>(*number);
}

const std::string& PropertyValue::AsString() const {
    const auto* string = std::get_if<std::string>(&value);
    if (string == nullptr) throw EReadError("a string was expected");
    return *string;
}

const std::string& PropertyValue::AsIdentifier() const {
    const auto* identifier = std::get_if<Identifier>(&value);
    if (identifier == nullptr) throw EReadError("an identifier was expected");
    return identifier->name;
}

const PropertyValue::Set& PropertyValue::AsSet() const {
    const auto* set = std::get_if<Set>(&value);
    if (set == nullptr) throw EReadError("a set was expected");
    return *set;
}

namespace {

void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    // For U+20AC, trailBytes is 2 and the lead is 0xE0|0x2 = 0xE2, followed by 0x82 and 0xAC.
    // ReadString keeps surrogates and codes above 0x10FFFF out.
    const int trailBytes = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    constexpr unsigned char leads[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(leads[trailBytes] | code >> (6 * trailBytes));
    for (int shift = 6 * (trailBytes - 1); shift >= 0; shift -= 6) {
        out += static_cast<char>(0x80 | (code >> shift & 0x3F));
    }
}

class Reader {
public:
    Reader(std::string_view text, const std::string& source) : text_(text), source_(source) {}

    ComponentDescription ReadDocument() {
        ComponentDescription form = ReadObject();
        SkipSpace();
        // Only one top-level object is allowed, and anything but whitespace after its end fails.
        if (at_ != text_.size()) Fail("text after the form's final 'end'");
        return form;
    }

private:
    ComponentDescription ReadObject() {
        Expect("object");
        ComponentDescription component;
        component.line = line_;
        component.name = ReadIdentifier();
        ExpectChar(':');
        component.className = ReadIdentifier();
        for (;;) {
            SkipSpace();
            // Taken after skipping space, so each property records the line its name starts on.
            const int line = line_;
            std::string word = ReadQualifiedName();
            // Running out of text fails in ReadIdentifier as "expected a name", which is how a
            // missing end is reported.
            if (word == "end") return component;
            if (word == "object") {
                // ReadObject begins by expecting the word object, so the cursor is moved back over
                // it.
                Unread(word);
                component.components.push_back(ReadObject());
                continue;
            }
            ExpectChar('=');
            component.properties.push_back({std::move(word), ReadValue(), line});
        }
    }

    PropertyValue ReadValue() {
        SkipSpace();
        const char c = Peek();
        // For example, 'Form1' or #13 gives a string, [] a set, -11 an integer, and any other
        // first character an identifier.
        if (c == '\'' || c == '#') return {ReadString()};
        if (c == '[') return {ReadSet()};
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return {ReadInteger()};
        return {PropertyValue::Identifier{ReadIdentifier()}};
    }

    long long ReadInteger() {
        const std::size_t start = at_;
        if (Peek() == '-') ++at_;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) ++at_;
        long long value = 0;
        const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, value);
        // A lone minus sign, or a number beyond the range of long long, fails here.
        if (error != std::errc{} || end != text_.data() + at_) Fail("bad integer");
        return value;
    }

    std::string ReadString() {
        std::string result;
        // Space is not skipped between pieces, so they must touch, as in 'a'#13'b'.
        while (Peek() == '\'' || Peek() == '#') {
            if (Peek() == '#') {
                ++at_;
                const long long code = ReadInteger();
                // Negative codes, codes above U+10FFFF and surrogates are not characters
                // AppendUtf8 may encode.
                if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                    Fail("bad character code");
                }
                AppendUtf8(static_cast<char32_t>(code), result);
                continue;
            }
            ++at_;
            std::string bytes;
            for (;;) {
                // A string piece cannot span lines or run to the end of the text.
                if (at_ >= text_.size() || Peek() == '\n') Fail("unterminated string");
                const char c = text_[at_++];
                if (c == '\'') {
                    // A doubled quote stands for one, so 'it''s' reads as it's.
                    if (Peek() != '\'') break;
                    ++at_;
                }
                bytes += c;
            }
            // Each quoted piece is decoded on its own, so #n pieces never pass through the code
            // page conversion.
            result += Utf8FromAnsi(bytes);
        }
        return result;
    }

    PropertyValue::Set ReadSet() {
        ExpectChar('[');
        PropertyValue::Set set;
        SkipSpace();
        // An empty set is caught first because ReadIdentifier would fail on ']'.
        if (Peek() == ']') {
            ++at_;
            return set;
        }
        for (;;) {
            set.push_back(ReadIdentifier());
            SkipSpace();
            const char c = at_ < text_.size() ? text_[at_++] : '\0';
            if (c == ']') return set;
            // A trailing comma fails at the next ReadIdentifier; end of text reads as '\0' and
            // fails here.
            if (c != ',') Fail("expected ',' or ']'");
        }
    }

    std::string ReadQualifiedName() {
        std::string name = ReadIdentifier();
        while (Peek() == '.') {
            ++at_;
            name += '.' + ReadIdentifier();
        }
        return name;
    }

    std::string ReadIdentifier() {
        SkipSpace();
        const std::size_t start = at_;
        auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        if (std::isdigit(static_cast<unsigned char>(Peek())) || !isWordChar(Peek())) Fail("expected a name");
        while (isWordChar(Peek())) ++at_;
        return std::string(text_.substr(start, at_ - start));
    }

    void Expect(std::string_view word) {
        if (ReadIdentifier() != word) Fail("expected '" + std::string(word) + "'");
    }

    void ExpectChar(char c) {
        SkipSpace();
        if (Peek() != c) Fail(std::string("expected '") + c + "'");
        ++at_;
    }

    void Unread(const std::string& word) { at_ -= word.size(); }

    void SkipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            if (text_[at_] == '\n') ++line_;
            ++at_;
        }
    }

    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    [[noreturn]] void Fail(const std::string& what) const {
        throw EReadError(source_ + ":" + std::to_string(line_) + ": " + what);
    }

    std::string_view text_;
    // Held by reference, so the caller's string must outlive the Reader, as it does in
    // ReadFormDescription.
    const std::string& source_;
    std::size_t at_ = 0;
    int line_ = 1;
};

}  // namespace

ComponentDescription ReadFormDescription(std::string_view text, const std::string& source) {
    return Reader(text, source).ReadDocument();
}
