/*
 * Builds a form and its controls from a layout held in a resource or a file, makes their windows,
 * and routes the form window's messages. ReadLayout parses the layout, checks its class, applies
 * the form's properties, creates each child control and binds it to a published field.
 * CreateHandles then registers a window class, derives the scale from the screen's resolution, and
 * makes the form's window before the children's. It also orders the tab stops. WindowProcedure
 * finds the form through the window's user data and forwards to HandleMessage. TApplication owns
 * the forms, runs the message loop and shows errors.
 */
#include "Forms.hpp"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "AnsiCodePage.hpp"
#include "FormDescription.hpp"
#include "StdCtrls.hpp"

namespace {

// Only three classes are known. A mismatch throws EReadError, which ReadLayout prefixes with the
// layout's file and line.
std::unique_ptr<TControl> CreateControl(const std::string& className) {
    if (className == "TLabel") return std::make_unique<TLabel>();
    if (className == "TEdit") return std::make_unique<TEdit>();
    if (className == "TButton") return std::make_unique<TButton>();
    throw EReadError("unknown component class " + className);
}

// Applies a component's stored properties and events, naming the place in
// the layout when one does not fit.
void ApplyProperties(TComponent& component, const ComponentDescription& description,
                     PublishedMembers& published, const std::string& source) {
    for (const auto& property : description.properties) {
        try {
            // A name beginning "On" is an event whose identifier value names a published method;
            // anything else is an ordinary property.
            if (property.name.starts_with("On")) {
                component.SetEvent(property.name, published.Method(property.value.AsIdentifier()));
            } else {
                component.SetProperty(property.name, property.value);
            }
        } catch (const EReadError& e) {
            throw EReadError(source + ":" + std::to_string(property.line) + ": " + description.name +
                             "." + property.name + ": " + e.what());
        }
    }
}

// The bytes of the layout `layout` names, and the name its messages go by.
std::string ReadLayoutBytes(const std::string& layout, std::string& source) {
    // ":/MAINFORM" reads the RCDATA resource MAINFORM, and messages then name it "MAINFORM".
    constexpr std::string_view resourcePrefix = ":/";
    if (layout.starts_with(resourcePrefix)) {
        source = layout.substr(resourcePrefix.size());
        const HMODULE program = GetModuleHandleW(nullptr);
        HRSRC resource = FindResourceW(program, WideFromUtf8(source).c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
        // A null at any of the three steps ends in the same error.
        HGLOBAL loaded = resource != nullptr ? LoadResource(program, resource) : nullptr;
        const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (bytes == nullptr) throw EReadError("cannot read the form layout " + layout);
        return std::string(static_cast<const char*>(bytes), SizeofResource(program, resource));
    }
    // For a bare name, find_last_of returns npos and npos + 1 wraps to 0, so the whole name is
    // used.
    source = layout.substr(layout.find_last_of("/\\") + 1);
    std::ifstream file(layout, std::ios::binary);
    if (!file) throw EReadError("cannot read the form layout " + layout);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // lpCreateParams is the creationData passed to CreateWindowExW, which CreateHandles sets to
    // the form. Storing it at WM_NCCREATE lets later messages find the form.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* control = reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Before CreateWindowExW returns, the form does not know its window yet.
    if (control == nullptr || control->Handle() == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // Only CreateHandles registers this procedure, and it always passes a form as creation data.
    return static_cast<TForm*>(control)->HandleMessage(message, wParam, lParam);
}

TApplication application;

}  // namespace

// The single application object every form reports to.
TApplication* Application = &application;

// ---- TForm ----

TForm::TForm(TComponent*)
    : TControl(L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT) {}

TForm::~TForm() {
    // While the form is whole: its window procedure runs during the
    // destruction and marks the windows of its controls gone.
    if (Handle() != nullptr) DestroyWindow(Handle());
}

AnsiString TForm::Caption() const {
    return AnsiFromWide(WideText());
}

void TForm::SetProperty(const std::string& name, const PropertyValue& value) {
    // Before the window exists, the caption is kept as the control's text and becomes the window
    // title.
    if (name == "Caption") SetWideText(WideFromUtf8(value.AsString()));
    else if (name == "TextHeight") TextHeight = value.AsInteger();
    else if (name == "PixelsPerInch") {
        PixelsPerInch = value.AsInteger();
        // PixelsPerInch is the divisor in CreateHandles, so zero or a negative value is rejected.
        if (PixelsPerInch <= 0) throw EReadError("PixelsPerInch must be positive");
    } else TControl::SetProperty(name, value);
}

void TForm::SetEvent(const std::string& name, TNotifyEvent handler) {
    if (name == "OnDestroy") OnDestroy = std::move(handler);
    else TControl::SetEvent(name, std::move(handler));
}

void TForm::BeforeDestruction() {
    // Run by TFormDeleter before delete, while the derived form is still whole.
    Fire(OnDestroy);
}

void TForm::Show() {
    ShowWindow(Handle(), SW_SHOWNORMAL);
    UpdateWindow(Handle());
}

void TForm::ReadLayout(PublishedMembers& published, const std::string& layout) {
    std::string source;
    const std::string bytes = ReadLayoutBytes(layout, source);
    const ComponentDescription form = ReadFormDescription(bytes, source);
    // A layout describing TForm2 cannot be read by TForm1.
    if (form.className != published.ClassName()) {
        throw EReadError(source + ": the layout describes a " + form.className + ", not a " +
                         published.ClassName());
    }
    Name = form.name;
    ApplyProperties(*this, form, published, source);

    for (const auto& child : form.components) {
        const std::string where = source + ":" + std::to_string(child.line) + ": ";
        // Only one level of nesting is allowed.
        if (!child.components.empty()) throw EReadError(where + child.name + " cannot hold components");
        TControl* control = nullptr;
        // Errors from ApplyProperties already carry their place, so they stay outside this try.
        try {
            // Pushed before binding, so controls_ owns the control even if BindField throws.
            controls_.push_back(CreateControl(child.className));
            control = controls_.back().get();
            control->Name = child.name;
            published.BindField(child.name, control);
        } catch (const EReadError& e) {
            throw EReadError(where + e.what());
        }
        ApplyProperties(*control, child, published, source);
    }

    // Every published field must have been matched by a component; the unmatched names are joined
    // with ", ".
    const auto unbound = published.UnboundFields();
    if (!unbound.empty()) {
        std::string names;
        for (const auto& name : unbound) names += (names.empty() ? "" : ", ") + name;
        throw EReadError(source + ": no component for the field(s) " + names);
    }
    // Windows are made only after the whole layout is applied, so no property ever has to touch a
    // live window.
    CreateHandles(form.className);
}

void TForm::CreateHandles(const std::string& className) {
    // One window class per form class, named after it.
    const std::wstring windowClass = WideFromUtf8(className);
    const HINSTANCE program = GetModuleHandleW(nullptr);
    WNDCLASSEXW registration{};
    registration.cbSize = sizeof registration;
    registration.lpfnWndProc = WindowProcedure;
    registration.hInstance = program;
    registration.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    registration.hIcon = LoadIconW(program, L"MAINICON");
    registration.lpszClassName = windowClass.c_str();
    // A second form of the same class finds the class already registered, which is accepted.
    if (RegisterClassExW(&registration) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw Exception("cannot register the window class " + className);
    }
    SetWindowClass(windowClass);

    const HDC screen = GetDC(nullptr);
    // A screen of 144 pixels per inch with a 96-dpi layout gives a scale of 1.5.
    scale_ = static_cast<double>(GetDeviceCaps(screen, LOGPIXELSY)) / PixelsPerInch;
    ReleaseDC(nullptr, screen);
    // Only the form's width and height are scaled; Left and Top are passed as they stand. Adding
    // 0.5 and truncating takes 101 at 1.5 to 152.
    const auto scaled = [this](int value) { return static_cast<int>(value * scale_ + 0.5); };

    // The form's position and size are those of its outer frame.
    MakeWindow(nullptr, Left, Top, scaled(Width), scaled(Height), scale_,
               static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), static_cast<TControl*>(this));
    // The children are made after the form, so they get its window as parent and its font (its
    // own, or DEFAULT_GUI_FONT) unless they have their own.
    for (const auto& control : controls_) control->CreateHandle(Handle(), scale_, FontHandle());

    // The dialog manager moves the focus along the windows' order: put the
    // tab stops in it by their tab order.
    for (const auto& control : controls_) {
        // Controls with a negative TabOrder take no part.
        if (control->TabOrder >= 0) tabStops_.push_back(control.get());
    }
    // A stable sort keeps layout order among equal tab orders.
    std::stable_sort(tabStops_.begin(), tabStops_.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder < b->TabOrder; });
    // Each stop is put after the previous one, starting at the top; tab orders 2, 0, 1 end up in
    // the order 0, 1, 2.
    HWND previous = HWND_TOP;
    for (const TControl* control : tabStops_) {
        SetWindowPos(control->Handle(), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control->Handle();
    }
}

TControl* TForm::ControlOf(HWND window) const {
    for (const auto& control : controls_) {
        // A null window never matches, even though controls without a window have a null handle.
        if (control->Handle() == window && window != nullptr) return control.get();
    }
    return nullptr;
}

HBRUSH TForm::ControlColors(void* deviceContext, HWND window, bool isEdit) const {
    const TControl* control = ControlOf(window);
    // Null makes HandleMessage fall back to DefWindowProcW.
    if (control == nullptr) return nullptr;
    const auto dc = static_cast<HDC>(deviceContext);
    // A control's own colours, else (but for an edit box's background) the form's.
    const auto& ownColor = control->Font().color;
    // Text colour comes from the control's Font.Color, else the form's, else the system's window
    // text colour.
    SetTextColor(dc, ownColor ? *ownColor : Font().color ? *Font().color : GetSysColor(COLOR_WINDOWTEXT));
    HBRUSH brush = control->Brush();
    // Without a brush of its own, an edit box gets the window colour and other controls get the
    // form's brush, then button face.
    if (brush == nullptr) brush = isEdit ? GetSysColorBrush(COLOR_WINDOW) : Brush();
    if (brush == nullptr) brush = GetSysColorBrush(COLOR_BTNFACE);
    LOGBRUSH colour{};
    GetObjectW(brush, sizeof colour, &colour);
    // The text background is read back from the chosen brush so that it matches the brush.
    SetBkColor(dc, colour.lbColor);
    return brush;
}

std::intptr_t TForm::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    const HWND window = Handle();
    switch (message) {
        case WM_COMMAND:
            // lParam is the child's window and HIWORD(wParam) is the notification code.
            if (TControl* control = ControlOf(reinterpret_cast<HWND>(lParam))) control->Notified(HIWORD(wParam));
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            if (HBRUSH brush = ControlColors(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                             message == WM_CTLCOLOREDIT)) {
                return reinterpret_cast<LRESULT>(brush);
            }
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client,
                     Brush() != nullptr ? Brush() : GetSysColorBrush(COLOR_BTNFACE));
            // Returning 1 tells the system the background is erased.
            return 1;
        }
        case WM_ACTIVATE:
            // Keep the focus on the control that had it when the form was
            // left (for a message box, say), and start on the first tab stop.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (ControlOf(focus) != nullptr) focused_ = focus;
            } else {
                // On first activation nothing was saved, so the first tab stop gets the focus.
                if (focused_ == nullptr && !tabStops_.empty()) focused_ = tabStops_.front()->Handle();
                if (focused_ != nullptr) SetFocus(focused_);
            }
            return 0;
        case WM_DESTROY:
            // Only the main form's destruction ends the message loop.
            if (Application->IsMainForm(this)) PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            // The children's windows were destroyed with the form, so their handles are cleared.
            // The form's own handle is cleared too, so ~TForm does not destroy it again.
            for (const auto& control : controls_) control->HandleDestroyed();
            focused_ = nullptr;
            HandleDestroyed();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// ---- TApplication ----

TApplication::TApplication() {
    Name = "Application";
}

TApplication::~TApplication() = default;

void TApplication::Initialize(int&, char**) {
    initialized_ = true;
}

// Whether or not the loop ran, the forms are then destroyed last-created first, each through
// TFormDeleter.
void TApplication::Run() {
    if (!initialized_) throw Exception("the application was not initialised");
    if (!forms_.empty()) {
        forms_.front()->Show();
        MSG message;
        // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the loop.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            // The dialog manager moves the focus with Tab and Shift+Tab
            // within the form the message is for.
            const HWND form = GetAncestor(message.hwnd, GA_ROOT);
            // A message with no window has no root and goes straight to dispatch.
            if (form != nullptr && IsDialogMessageW(form, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    while (!forms_.empty()) forms_.pop_back();
}

void TApplication::HandleException(const std::exception& e) {
    ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
    // The box is owned by the active window and titled with Title.
    MessageBoxW(GetActiveWindow(), WideFromUtf8(e.what()).c_str(), WideFromUtf8(Title).c_str(),
                MB_OK | MB_ICONERROR);
}
