/*
 * Builds labels, single-line edit boxes and push buttons on the system's STATIC, EDIT and BUTTON
 * window classes, passing class name, styles and extended styles to TControl. Texts read out are
 * the window's wide text converted to code page 949 bytes. Properties set by name arrive as UTF-8
 * and are stored as wide text; any name or event a control does not handle passes on to TControl.
 * A button turns its BN_CLICKED notification into its OnClick handler.
 */
#include "StdCtrls.hpp"

#include <windows.h>

#include "AnsiCodePage.hpp"

// SS_NOPREFIX shows an ampersand in the caption as itself instead of underlining the next
// character.
TLabel::TLabel() : TControl(L"STATIC", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0) {}

AnsiString TLabel::Caption() const {
    return AnsiFromWide(WideText());
}

void TLabel::SetProperty(const std::string& name, const PropertyValue& value) {
    if (name == "Caption") SetWideText(WideFromUtf8(value.AsString()));
    else TControl::SetProperty(name, value);
}

TEdit::TEdit() : TControl(L"EDIT", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE) {}

AnsiString TEdit::Text() const {
    return AnsiFromWide(WideText());
}

void TEdit::SetText(const AnsiString& text) {
    // This takes code page 949 bytes, while the "Text" property below takes UTF-8.
    SetWideText(WideFromAnsi(text));
}

void TEdit::HandleCreated() {
    // An edit box holds 30,000 characters unless told otherwise; zero lifts
    // the limit to the most a single-line box can hold.
    SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
}

void TEdit::SetProperty(const std::string& name, const PropertyValue& value) {
    if (name == "Text") SetWideText(WideFromUtf8(value.AsString()));
    else if (name == "ImeName") imeName_ = WideFromUtf8(value.AsString());
    else TControl::SetProperty(name, value);
}

TButton::TButton() : TControl(L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0) {}

AnsiString TButton::Caption() const {
    return AnsiFromWide(WideText());
}

void TButton::SetProperty(const std::string& name, const PropertyValue& value) {
    if (name == "Caption") SetWideText(WideFromUtf8(value.AsString()));
    else TControl::SetProperty(name, value);
}

void TButton::SetEvent(const std::string& name, TNotifyEvent handler) {
    if (name == "OnClick") OnClick = std::move(handler);
    else TControl::SetEvent(name, std::move(handler));
}

void TButton::Notified(unsigned short code) {
    // Any other notification code from the button is ignored.
    if (code == BN_CLICKED) Fire(OnClick);
}
