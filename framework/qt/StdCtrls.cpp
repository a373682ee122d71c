/*
 * Labels, edit boxes and push buttons, each both the Qt widget and a TControl that wraps that same
 * object. Layout properties arrive as UTF-8 and are set directly. The texts read or written by the
 * program pass through code page 949 with ToAnsi and FromAnsi. Names these classes do not handle
 * fall through to TControl.
 */
#include "StdCtrls.hpp"

#include <limits>

#include "AnsiCodePage.hpp"

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(static_cast<QLabel&>(*this)) {}

AnsiString TLabel::Caption() const {
    // Throws EEncodingError when the caption holds a character code page 949 lacks.
    return ToAnsi(text());
}

void TLabel::SetProperty(const std::string& name, const PropertyValue& value) {
    if (name == "Caption") setText(QString::fromStdString(value.AsString()));
    else TControl::SetProperty(name, value);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), TControl(static_cast<QLineEdit&>(*this)) {
    setAttribute(Qt::WA_InputMethodEnabled);
    // QLineEdit cuts every text, set or typed or pasted, to 32,767 characters
    // by default; an edit box here holds a text of any length.
    setMaxLength(std::numeric_limits<int>::max());
}

AnsiString TEdit::Text() const {
    return ToAnsi(text());
}

void TEdit::SetText(const AnsiString& text) {
    // Bytes that do not decode appear as U+FFFD instead of failing.
    setText(FromAnsi(text));
}

void TEdit::SetProperty(const std::string& name, const PropertyValue& value) {
    if (name == "Text") setText(QString::fromStdString(value.AsString()));
    else if (name == "ImeName") imeName_ = QString::fromStdString(value.AsString());
    else TControl::SetProperty(name, value);
}

TButton::TButton(QWidget* parent) : QPushButton(parent), TControl(static_cast<QPushButton&>(*this)) {
    // The lambda reads OnClick at click time, so a handler assigned after construction still runs.
    connect(this, &QPushButton::clicked, this, [this] { Fire(OnClick); });
}

AnsiString TButton::Caption() const {
    return ToAnsi(text());
}

void TButton::SetProperty(const std::string& name, const PropertyValue& value) {
    if (name == "Caption") setText(QString::fromStdString(value.AsString()));
    else TControl::SetProperty(name, value);
}

void TButton::SetEvent(const std::string& name, TNotifyEvent handler) {
    if (name == "OnClick") OnClick = std::move(handler);
    else TControl::SetEvent(name, std::move(handler));
}
