// Forms built from a stored layout, and the application object that creates
// them, runs the message loop and reports errors, on the Win32 API.
#ifndef FRAMEWORK_FORMS_HPP
#define FRAMEWORK_FORMS_HPP

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Controls.hpp"
#include "Published.hpp"

class TForm : public TControl {
public:
    explicit TForm(TComponent* Owner);
    ~TForm() override;

    TNotifyEvent OnDestroy;

    // The form's layout was made on a screen of this many pixels per inch;
    // on a screen of another resolution positions, sizes and fonts scale
    // with it. TextHeight, the line height of the layout's font then, is
    // kept for the record.
    int TextHeight = 0;
    int PixelsPerInch = 96;

    // The factor the layout's positions and sizes were scaled by.
    double ScaleFactor() const { return scale_; }

    AnsiString Caption() const;

    void SetProperty(const std::string& name, const PropertyValue& value) override;
    void SetEvent(const std::string& name, TNotifyEvent handler) override;

    // Shows the window and gives the first control in the tab order the
    // keyboard focus.
    void Show();

    // Runs OnDestroy. Whoever destroys a form calls it first, while the
    // derived form is still whole (TFormDeleter does).
    void BeforeDestruction();

protected:
    // Builds the form from the stored layout `layout`: a name ":/NAME" is
    // the program's RCDATA resource NAME, any other a file. Creates each
    // component, applies every property, binds component names to the
    // form's published fields and event names to its published methods, and
    // makes the windows. Throws EReadError when the layout cannot be read,
    // names a field, method or property that does not exist, or leaves a
    // published field unbound.
    void ReadLayout(PublishedMembers& published, const std::string& layout);

public:
    // The form's window procedure, for one message.
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

private:
    TControl* ControlOf(HWND window) const;
    // The colours of the control `window`, drawn into the device context
    // `dc`; the brush of its background.
    HBRUSH ControlColors(void* dc, HWND window, bool isEdit) const;

    void CreateHandles(const std::string& className);

    std::vector<std::unique_ptr<TControl>> controls_;
    std::vector<TControl*> tabStops_;  // in tab order
    HWND focused_ = nullptr;           // the control that had the focus
    double scale_ = 1.0;
};

// Destroys a form the way the framework does: OnDestroy first.
struct TFormDeleter {
    void operator()(TForm* form) const {
        form->BeforeDestruction();
        delete form;
    }
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    std::string Title = "Pellum";

    // Gets the application ready to make windows. Takes no arguments from
    // the command line.
    void Initialize(int& argc, char** argv);

    // Creates a form and stores it in `reference`. The first form created is
    // the main form: closing it ends the message loop. The application owns
    // the forms and destroys them when the loop has ended.
    template <class Form>
    void CreateForm(Form*& reference) {
        auto form = std::unique_ptr<TForm, TFormDeleter>(reference = new Form(this));
        forms_.push_back(std::move(form));
    }

    // Shows the main form and runs the message loop until it closes, then
    // destroys the forms.
    void Run();

    // Whether `form` is the main form.
    bool IsMainForm(const TForm* form) const { return !forms_.empty() && forms_.front().get() == form; }

    // The top-level error handler: reports an error that escaped an event
    // handler, and the program carries on.
    void HandleException(const std::exception& e);

    // Shows an error's message in a message box.
    void ShowException(const std::exception& e);

private:
    bool initialized_ = false;
    std::vector<std::unique_ptr<TForm, TFormDeleter>> forms_;
};

extern TApplication* Application;

#endif  // FRAMEWORK_FORMS_HPP
