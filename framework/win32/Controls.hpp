// Visible components: a window of one of the system's classes, with the
// position, size, text, font, colours and tab order a stored layout gives
// it. The window is made when the form that holds the control makes its own.
#ifndef FRAMEWORK_CONTROLS_HPP
#define FRAMEWORK_CONTROLS_HPP

#include <optional>
#include <string>

#include "Classes.hpp"
#include "WindowHandles.hpp"

// A font as a layout describes it; unset parts come from the parent.
struct TFontDescription {
    std::optional<std::wstring> name;
    std::optional<int> height;  // negative: the characters' height in pixels
    std::optional<unsigned char> charset;
    std::optional<TColorRef> color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool styled = false;  // Font.Style was given

    bool Given() const { return name || height || charset || styled; }
};

class TControl : public TComponent {
public:
    ~TControl() override;

    // Position and size as the layout stores them, before any scaling.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    // Place in the parent's tab order; -1 for controls that take no focus.
    int TabOrder = -1;

    void SetProperty(const std::string& name, const PropertyValue& value) override;

    // The control's window; null before the form makes it and after it is
    // destroyed.
    HWND Handle() const { return handle_; }

    // The brush of the background colour the layout gives the control; null
    // when it gives none or before the window is made.
    HBRUSH Brush() const { return brush_; }
    const TFontDescription& Font() const { return font_; }

    // Makes the control's window as a child of `parent`, placed and sized by
    // the layout times `scale`, in the font `parentFont` unless the layout
    // gives the control one of its own.
    void CreateHandle(HWND parent, double scale, HFONT parentFont);
    // The font the control draws in, once its window is made.
    HFONT FontHandle() const { return fontHandle_; }

    // The window is gone (destroyed with its parent).
    void HandleDestroyed() { handle_ = nullptr; }

    // A notification the control's window sent its parent (WM_COMMAND).
    virtual void Notified(unsigned short) {}

protected:
    TControl(const wchar_t* windowClass, unsigned long style, unsigned long extendedStyle);

    // The window's text, also before the window exists.
    std::wstring WideText() const;
    void SetWideText(std::wstring text);

    // Runs an event handler. An exception that escapes it goes to the
    // application's error handler, and the program carries on.
    void Fire(const TNotifyEvent& handler);

    // Makes the window itself: of the control's class, with its styles and
    // text, at `bounds` (parent's client coordinates, or the screen's for a
    // window without parent), in the font `parentFont` unless the layout
    // gives the control one of its own.
    void MakeWindow(HWND parent, int left, int top, int width, int height, double scale, HFONT parentFont, void* creationData);
    void SetWindowClass(std::wstring windowClass) { windowClass_ = std::move(windowClass); }
    // Runs once the window is made.
    virtual void HandleCreated() {}

    TFontDescription font_;

private:
    std::wstring windowClass_;
    unsigned long style_;
    unsigned long extendedStyle_;
    HWND handle_ = nullptr;
    HFONT ownFont_ = nullptr;
    HFONT fontHandle_ = nullptr;
    HBRUSH brush_ = nullptr;
    std::wstring text_;
    std::optional<TColorRef> color_;
};

#endif  // FRAMEWORK_CONTROLS_HPP
