// The standard controls on the system's own window classes: static labels
// (STATIC), single-line edit boxes (EDIT) and push buttons (BUTTON). Their
// texts are AnsiStrings: code page 949 bytes.
#ifndef FRAMEWORK_STDCTRLS_HPP
#define FRAMEWORK_STDCTRLS_HPP

#include "Controls.hpp"
#include "SysUtils.hpp"

class TLabel : public TControl {
public:
    TLabel();

    AnsiString Caption() const;
    void SetProperty(const std::string& name, const PropertyValue& value) override;
};

// A single-line edit box. It sets no limit on the length of its text.
class TEdit : public TControl {
public:
    TEdit();

    // The box's text in code page 949. Throws EEncodingError, naming the
    // character, when the box holds one the code page cannot hold.
    AnsiString Text() const;
    // Shows code page 949 bytes; a byte that does not decode shows as U+FFFD.
    void SetText(const AnsiString& text);

    // The input method the box asks for. The system's input method serves
    // every edit box (the Korean one where it is the user's choice); the name
    // is kept for the record.
    const std::wstring& ImeName() const { return imeName_; }

    void SetProperty(const std::string& name, const PropertyValue& value) override;

protected:
    void HandleCreated() override;

private:
    std::wstring imeName_;
};

class TButton : public TControl {
public:
    TButton();

    TNotifyEvent OnClick;

    AnsiString Caption() const;
    void SetProperty(const std::string& name, const PropertyValue& value) override;
    void SetEvent(const std::string& name, TNotifyEvent handler) override;
    void Notified(unsigned short code) override;
};

#endif  // FRAMEWORK_STDCTRLS_HPP
