// Forms built from a stored layout, and the application object that creates
// them, runs the message loop and reports errors.
#ifndef FRAMEWORK_FORMS_HPP
#define FRAMEWORK_FORMS_HPP

#include <QMargins>
#include <QSize>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "Controls.hpp"
#include "Published.hpp"

class QApplication;

class TForm : public QWidget, public TControl {
public:
    explicit TForm(TComponent* Owner);

    TNotifyEvent OnDestroy;

    // The form's layout was made with text this many pixels high; when the
    // real font's line is higher or lower, positions and sizes scale with it.
    int TextHeight = 0;
    int PixelsPerInch = 96;

    // The factor the layout's positions and sizes were scaled by.
    double ScaleFactor() const { return scale_; }

    void SetProperty(const std::string& name, const PropertyValue& value) override;
    void SetEvent(const std::string& name, TNotifyEvent handler) override;

    // Runs OnDestroy. Whoever destroys a form calls it first, while the
    // derived form is still whole (TFormDeleter does).
    void BeforeDestruction();

protected:
    // Builds the form from the stored layout in the Qt resource `resource`:
    // creates each component, applies every property, binds component names
    // to the form's published fields and event names to its published
    // methods. Throws EReadError when the layout cannot be read, names a
    // field, method or property that does not exist, or leaves a published
    // field unbound.
    void ReadLayout(PublishedMembers& published, const QString& resource);

    bool event(QEvent* e) override;

private:
    void Arrange();
    void FitOuterSize();

    std::vector<TControl*> controls_;
    double scale_ = 1.0;
    QSize outerSize_;
    QMargins fittedMargins_;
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

    // Starts the GUI toolkit. Throws Exception when there is no display.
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
    // destroys the forms and shuts the toolkit down.
    void Run();

    // The top-level error handler: reports an error that escaped an event
    // handler, and the program carries on.
    void HandleException(const std::exception& e);

    // Shows an error's message in a message box, or on standard error when
    // there is no display to show it on.
    void ShowException(const std::exception& e);

private:
    std::unique_ptr<QApplication> app_;
    std::vector<std::unique_ptr<TForm, TFormDeleter>> forms_;
};

extern TApplication* Application;

#endif  // FRAMEWORK_FORMS_HPP
