// The standard controls: static labels, single-line edit boxes and push
// buttons. Their texts are AnsiStrings: code page 949 bytes.
#ifndef FRAMEWORK_STDCTRLS_HPP
#define FRAMEWORK_STDCTRLS_HPP

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Controls.hpp"
#include "SysUtils.hpp"

class TLabel : public QLabel, public TControl {
public:
    explicit TLabel(QWidget* parent);

    AnsiString Caption() const;
    void SetProperty(const std::string& name, const PropertyValue& value) override;
};

// A single-line edit box. It sets no limit on the length of its text.
class TEdit : public QLineEdit, public TControl {
public:
    explicit TEdit(QWidget* parent);

    // The box's text in code page 949. Throws EEncodingError, naming the
    // character, when the box holds one the code page cannot hold.
    AnsiString Text() const;
    // Shows code page 949 bytes; a byte that does not decode shows as U+FFFD.
    void SetText(const AnsiString& text);

    // The input method the box asks for. The desktop's input method framework
    // (ibus, fcitx) serves every edit box; the name is kept for the record.
    const QString& ImeName() const { return imeName_; }

    void SetProperty(const std::string& name, const PropertyValue& value) override;

private:
    QString imeName_;
};

class TButton : public QPushButton, public TControl {
public:
    explicit TButton(QWidget* parent);

    TNotifyEvent OnClick;

    AnsiString Caption() const;
    void SetProperty(const std::string& name, const PropertyValue& value) override;
    void SetEvent(const std::string& name, TNotifyEvent handler) override;
};

#endif  // FRAMEWORK_STDCTRLS_HPP
