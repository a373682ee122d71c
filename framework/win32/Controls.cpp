/*
 * Turns a layout's stored properties into a control's fields, then makes the control's window from
 * them. SetProperty only records position, size, tab order, colours and font parts; nothing
 * reaches the system until CreateHandle scales the layout coordinates and calls MakeWindow.
 * MakeWindow creates the background brush and, if the layout gave any font part, a font derived
 * from the parent's. It then creates the window and links it back to the control. Until the window
 * exists, text lives in text_; after that it is read from and written to the window.
 */
#include "Controls.hpp"

#include <windows.h>

#include <cmath>

#include "AnsiCodePage.hpp"
#include "Forms.hpp"
#include "SysUtils.hpp"

namespace {

// A colour: a system colour by name, or a $00BBGGRR integer (which is a
// COLORREF as it stands).
COLORREF ColorOf(const PropertyValue& value) {
    if (std::holds_alternative<long long>(value.value)) {
        // An integer colour keeps only its low 24 bits, so $01FF0000 becomes $FF0000.
        return static_cast<COLORREF>(value.AsInteger()) & 0xFFFFFF;
    }
    // Names are matched exactly, case included; a system colour is read when the property is
    // applied, not when the control is drawn.
    const std::string& name = value.AsIdentifier();
    if (name == "clBtnFace") return GetSysColor(COLOR_BTNFACE);
    if (name == "clWindow") return GetSysColor(COLOR_WINDOW);
    if (name == "clWindowText") return GetSysColor(COLOR_WINDOWTEXT);
    if (name == "clBtnText") return GetSysColor(COLOR_BTNTEXT);
    if (name == "clBlack") return RGB(0, 0, 0);
    if (name == "clWhite") return RGB(255, 255, 255);
    throw EReadError("unknown colour " + name);
}

BYTE CharsetOf(const std::string& name) {
    if (name == "DEFAULT_CHARSET") return DEFAULT_CHARSET;
    if (name == "ANSI_CHARSET") return ANSI_CHARSET;
    if (name == "HANGEUL_CHARSET") return HANGEUL_CHARSET;
    if (name == "SYMBOL_CHARSET") return SYMBOL_CHARSET;
    if (name == "OEM_CHARSET") return OEM_CHARSET;
    throw EReadError("unknown character set " + name);
}

// styled is set even for an empty set, so "Font.Style = []" still makes the font given and forces
// normal weight. Flags are only ever set, so a second Font.Style adds to the first.
void ApplyStyles(const PropertyValue::Set& styles, TFontDescription& font) {
    font.styled = true;
    for (const auto& style : styles) {
        if (style == "fsBold") font.bold = true;
        else if (style == "fsItalic") font.italic = true;
        else if (style == "fsUnderline") font.underline = true;
        else if (style == "fsStrikeOut") font.strikeOut = true;
        else throw EReadError("unknown font style " + style);
    }
}

// The font `description` gives on top of `base`, heights scaled by `scale`.
HFONT MakeFont(const TFontDescription& description, HFONT base, double scale) {
    LOGFONTW font{};
    // With a base font its whole LOGFONT is copied, so every part the description leaves unset is
    // inherited; without one, those fields stay zero.
    if (base != nullptr) GetObjectW(base, sizeof font, &font);
    if (description.name) {
        const std::wstring& name = *description.name;
        // copy writes no terminator, so one is placed after at most LF_FACESIZE - 1 characters.
        name.copy(font.lfFaceName, LF_FACESIZE - 1);
        font.lfFaceName[std::min<std::size_t>(name.size(), LF_FACESIZE - 1)] = L'\0';
    }
    // Height -11 at scale 1.5 is -16.5, which lround takes to -17.
    if (description.height) font.lfHeight = static_cast<LONG>(std::lround(*description.height * scale));
    if (description.charset) font.lfCharSet = *description.charset;
    // Without Font.Style, the base font's weight, italic, underline and strike-out stay as they
    // were.
    if (description.styled) {
        font.lfWeight = description.bold ? FW_BOLD : FW_NORMAL;
        font.lfItalic = description.italic;
        font.lfUnderline = description.underline;
        font.lfStrikeOut = description.strikeOut;
    }
    // The caller owns the returned font; MakeWindow keeps it in ownFont_ for the destructor. The
    // description's color plays no part here.
    return CreateFontIndirectW(&font);
}

}  // namespace

TControl::TControl(const wchar_t* windowClass, unsigned long style, unsigned long extendedStyle)
    : windowClass_(windowClass), style_(style), extendedStyle_(extendedStyle) {}

// handle_ is null once HandleDestroyed has run, so a window already destroyed with its parent is
// not destroyed twice. The parent's font is not deleted, because it is not owned.
TControl::~TControl() {
    if (handle_ != nullptr) DestroyWindow(handle_);
    if (ownFont_ != nullptr) DeleteObject(ownFont_);
    if (brush_ != nullptr) DeleteObject(brush_);
}

void TControl::SetProperty(const std::string& name, const PropertyValue& value) {
    if (name == "Left") Left = value.AsInteger();
    else if (name == "Top") Top = value.AsInteger();
    else if (name == "Width") Width = value.AsInteger();
    else if (name == "Height") Height = value.AsInteger();
    else if (name == "TabOrder") TabOrder = value.AsInteger();
    else if (name == "Color") color_ = ColorOf(value);
    else if (name == "Font.Color") font_.color = ColorOf(value);
    else if (name == "Font.Name") font_.name = WideFromUtf8(value.AsString());
    else if (name == "Font.Height") font_.height = value.AsInteger();
    else if (name == "Font.Style") ApplyStyles(value.AsSet(), font_);
    else if (name == "Font.Charset") font_.charset = CharsetOf(value.AsIdentifier());
    else TComponent::SetProperty(name, value);
}

// The edges are scaled rather than the size, so neighbours stay touching. With Left 11, Width 11
// and scale 1.5, the left edge is 17 and the right is 33, giving width 16; scaling 11 alone would
// give 17 and overlap a control starting at 22.
void TControl::CreateHandle(HWND parent, double scale, HFONT parentFont) {
    const auto scaled = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
    const int left = scaled(Left), top = scaled(Top);
    MakeWindow(parent, left, top, scaled(Left + Width) - left, scaled(Top + Height) - top, scale, parentFont,
               nullptr);
}

void TControl::MakeWindow(HWND parent, int left, int top, int width, int height, double scale,
                          HFONT parentFont, void* creationData) {
    // The brush exists only from here on, which is why Brush() is null before the window is made.
    if (color_) brush_ = CreateSolidBrush(*color_);
    fontHandle_ = parentFont;
    if (font_.Given()) fontHandle_ = ownFont_ = MakeFont(font_, parentFont, scale);
    handle_ = CreateWindowExW(extendedStyle_, windowClass_.c_str(), text_.c_str(), style_, left, top, width, height,
                              parent, nullptr,
                              GetModuleHandleW(nullptr), creationData);
    if (handle_ == nullptr) throw Exception("cannot create the window of " + Name);
    // The form's window procedure finds the control through this user data; for a form it repeats
    // what WM_NCCREATE already stored from creationData.
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // FALSE: no redraw is requested, since the window is not yet shown.
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle_), FALSE);
    // Runs last, so an override sees the handle and the font in place.
    HandleCreated();
}

std::wstring TControl::WideText() const {
    if (handle_ == nullptr) return text_;
    // The buffer has one extra element for the terminator; it is then cut to the count
    // GetWindowTextW returns, which is 0 when reading fails.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return text;
}

// text_ is always kept, so text set before the window exists is what MakeWindow hands to
// CreateWindowExW.
void TControl::SetWideText(std::wstring text) {
    text_ = std::move(text);
    if (handle_ != nullptr) SetWindowTextW(handle_, text_.c_str());
}

void TControl::Fire(const TNotifyEvent& handler) {
    if (!handler) return;
    try {
        handler(this);
    } catch (const std::exception& e) {
        Application->HandleException(e);
    }
}
