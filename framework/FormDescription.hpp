// The framework's form description format: a text that lists a form and its
// components, each with its class, name and properties, in creation order.
//
//   object Form1: TForm1
//     Caption = 'Form1'
//     Font.Height = -11
//     Font.Style = []
//     object Edit4: TEdit
//       Text = '37'
//     end
//   end
//
// Values are integers, identifiers, sets of identifiers in brackets, or
// strings. A string is made of quoted pieces, whose bytes are code page 949
// text ('' stands for one quote), and #n pieces, each the character with
// Unicode code point n, written next to each other. A string value is held
// as UTF-8.
#ifndef FRAMEWORK_FORMDESCRIPTION_HPP
#define FRAMEWORK_FORMDESCRIPTION_HPP

#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct PropertyValue {
    struct Identifier {
        std::string name;
    };
    using Set = std::vector<std::string>;

    std::variant<long long, std::string, Identifier, Set> value;

    // Each throws EReadError when the value is of another kind.
    int AsInteger() const;
    const std::string& AsString() const;  // UTF-8
    const std::string& AsIdentifier() const;
    const Set& AsSet() const;
};

struct PropertyDescription {
    std::string name;  // dotted for nested properties: "Font.Height"
    PropertyValue value;
    int line;
};

struct ComponentDescription {
    std::string name;
    std::string className;
    std::vector<PropertyDescription> properties;
    std::vector<ComponentDescription> components;
    int line;
};

// Reads a whole form description. `source` names it in error messages.
// Throws EReadError ("source:line: what is wrong") on a malformed text.
ComponentDescription ReadFormDescription(std::string_view text, const std::string& source);

#endif  // FRAMEWORK_FORMDESCRIPTION_HPP
