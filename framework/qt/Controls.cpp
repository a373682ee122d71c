/*
 * Maps a stored layout's properties onto a control's Qt widget. Position, size and tab order are
 * only recorded in fields for the form to apply later. Colours and fonts go straight into the
 * widget's palette and font, and any other name passes on to TComponent. Fire runs event handlers
 * and sends any std::exception they throw to the application's error handler.
 */
#include "Controls.hpp"

#include <QApplication>
#include <QPalette>

#include "Forms.hpp"
#include "SysUtils.hpp"

namespace {

// A colour: a system colour by name, or a $00BBGGRR integer.
QColor ColorOf(const PropertyValue& value) {
    // An integer colour is $00BBGGRR, with red in the low byte: $000000FF gives red 255, green 0,
    // blue 0.
    if (std::holds_alternative<long long>(value.value)) {
        const auto bgr = static_cast<unsigned>(value.AsInteger());
        return QColor(bgr & 0xff, bgr >> 8 & 0xff, bgr >> 16 & 0xff);
    }
    const std::string& name = value.AsIdentifier();
    // System colour names take the current application palette, so they follow the desktop's theme
    // rather than fixed values.
    const QPalette system = QApplication::palette();
    if (name == "clBtnFace") return system.color(QPalette::Button);
    if (name == "clWindow") return system.color(QPalette::Base);
    if (name == "clWindowText") return system.color(QPalette::WindowText);
    if (name == "clBtnText") return system.color(QPalette::ButtonText);
    if (name == "clBlack") return Qt::black;
    if (name == "clWhite") return Qt::white;
    // The layout reader prefixes this message with the file, line and property it came from.
    throw EReadError("unknown colour " + name);
}

// Styles are only ever switched on: a style missing from the set leaves the font's current setting
// as it is.
void ApplyStyles(const PropertyValue::Set& styles, QFont& font) {
    for (const auto& style : styles) {
        if (style == "fsBold") font.setBold(true);
        else if (style == "fsItalic") font.setItalic(true);
        else if (style == "fsUnderline") font.setUnderline(true);
        else if (style == "fsStrikeOut") font.setStrikeOut(true);
        else throw EReadError("unknown font style " + style);
    }
}

}  // namespace

void TControl::SetProperty(const std::string& name, const PropertyValue& value) {
    QWidget& w = widget_;
    // These values are only stored here. TForm::Arrange scales and applies them once the whole
    // layout has been read.
    if (name == "Left") Left = value.AsInteger();
    else if (name == "Top") Top = value.AsInteger();
    else if (name == "Width") Width = value.AsInteger();
    else if (name == "Height") Height = value.AsInteger();
    else if (name == "TabOrder") TabOrder = value.AsInteger();
    else if (name == "Color") {
        QPalette palette = w.palette();
        // The colour goes on the widget's background role. Without auto-fill, Qt would not paint
        // that background for most widgets.
        palette.setColor(w.backgroundRole(), ColorOf(value));
        w.setPalette(palette);
        w.setAutoFillBackground(true);
    } else if (name == "Font.Color") {
        const QColor color = ColorOf(value);
        QPalette palette = w.palette();
        // Labels, edit boxes and buttons draw text with different palette roles, so setting all
        // three lets one Font.Color reach each kind of control.
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(role, color);
        }
        w.setPalette(palette);
    } else if (name == "Font.Name") {
        QFont font = w.font();
        // The stored name replaces the whole family list rather than being added to it.
        font.setFamilies({QString::fromStdString(value.AsString())});
        w.setFont(font);
    } else if (name == "Font.Height") {
        // A negative height is the characters' height in pixels, a positive
        // one the whole cell's; Qt's pixel size is the former.
        QFont font = w.font();
        // The sign is dropped: both -12 and 12 give a 12-pixel font.
        font.setPixelSize(std::abs(value.AsInteger()));
        w.setFont(font);
    } else if (name == "Font.Style") {
        QFont font = w.font();
        ApplyStyles(value.AsSet(), font);
        w.setFont(font);
    } else if (name == "Font.Charset") {
        // Qt's fonts are Unicode: every character set is the default one.
        if (!value.AsIdentifier().ends_with("_CHARSET")) throw EReadError("unknown character set");
    } else {
        TComponent::SetProperty(name, value);
    }
}

void TControl::Fire(const TNotifyEvent& handler) {
    // An unassigned handler is simply skipped.
    if (!handler) return;
    try {
        handler(this);
    } catch (const std::exception& e) {
        // The exception is reported and not rethrown. Exceptions that are not std::exception still
        // propagate.
        Application->HandleException(e);
    }
}
