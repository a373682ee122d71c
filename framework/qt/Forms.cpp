/*
 * Builds forms from stored layouts and runs the application around them. ReadLayout parses the
 * layout resource, checks that it describes the form's own class and applies the form's
 * properties. It then creates and binds one level of child controls, and Arrange applies the
 * scaled geometry and tab order. After the window is shown, event() refits the outer size whenever
 * the window frame changes. TApplication must be initialised before Run. Run shows the first form
 * created, runs the Qt loop and then destroys the forms before the toolkit. Errors that escape
 * handlers end in ShowException.
 */
#include "Forms.hpp"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "FormDescription.hpp"
#include "StdCtrls.hpp"

namespace {

// The form is given as the Qt parent, so Qt deletes the control with the form; controls_ only
// keeps pointers to them.
TControl* CreateControl(const std::string& className, QWidget* parent) {
    if (className == "TLabel") return new TLabel(parent);
    if (className == "TEdit") return new TEdit(parent);
    if (className == "TButton") return new TButton(parent);
    throw EReadError("unknown component class " + className);
}

// Applies a component's stored properties and events, naming the place in
// the layout when one does not fit.
void ApplyProperties(TComponent& component, const ComponentDescription& description,
                     PublishedMembers& published, const std::string& source) {
    for (const auto& property : description.properties) {
        try {
            // A property whose name starts with "On" is an event: its value names a published
            // method, which is looked up and attached.
            if (property.name.starts_with("On")) {
                component.SetEvent(property.name, published.Method(property.value.AsIdentifier()));
            } else {
                component.SetProperty(property.name, property.value);
            }
        } catch (const EReadError& e) {
            // The message gains its place in the layout, e.g. "Main.dfm:12: Edit1.Color: unknown
            // colour clFoo".
            throw EReadError(source + ":" + std::to_string(property.line) + ": " + description.name +
                             "." + property.name + ": " + e.what());
        }
    }
}

// Catches what escapes any event handler outside the framework's own
// dispatch, so that no exception unwinds through Qt's event loop.
class GuiApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Returning false after reporting marks the event as not handled, and the loop keeps running.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            Application->HandleException(e);
            return false;
        }
    }
};

bool HasPlatformArgument(int argc, char** argv) {
    // Only the exact spellings "-platform" and "--platform" are recognised.
    return std::any_of(argv, argv + argc, [](const char* arg) {
        return std::string_view(arg) == "-platform" || std::string_view(arg) == "--platform";
    });
}

// A single static application object, reached everywhere through the Application pointer.
TApplication application;

}  // namespace

TApplication* Application = &application;

// ---- TForm ----

TForm::TForm(TComponent*) : QWidget(nullptr), TControl(static_cast<QWidget&>(*this)) {
    setAttribute(Qt::WA_InputMethodEnabled);
}

void TForm::SetProperty(const std::string& name, const PropertyValue& value) {
    if (name == "Caption") setWindowTitle(QString::fromStdString(value.AsString()));
    else if (name == "TextHeight") TextHeight = value.AsInteger();
    else if (name == "PixelsPerInch") {
        PixelsPerInch = value.AsInteger();
        // PixelsPerInch divides in Arrange, so zero or a negative value is rejected.
        if (PixelsPerInch <= 0) throw EReadError("PixelsPerInch must be positive");
    } else TControl::SetProperty(name, value);
}

void TForm::SetEvent(const std::string& name, TNotifyEvent handler) {
    if (name == "OnDestroy") OnDestroy = std::move(handler);
    else TControl::SetEvent(name, std::move(handler));
}

void TForm::BeforeDestruction() {
    // Fire reports any exception from OnDestroy, so destruction still goes ahead.
    Fire(OnDestroy);
}

void TForm::ReadLayout(PublishedMembers& published, const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EReadError("cannot read the form layout " + resource.toStdString());
    }
    const QByteArray bytes = file.readAll();
    const std::string source = QFileInfo(resource).fileName().toStdString();
    const ComponentDescription form =
        ReadFormDescription({bytes.constData(), static_cast<std::size_t>(bytes.size())}, source);
    // The layout's top-level class must be the published class's name, or nothing is applied.
    if (form.className != published.ClassName()) {
        throw EReadError(source + ": the layout describes a " + form.className + ", not a " +
                         published.ClassName());
    }
    Name = form.name;
    ApplyProperties(*this, form, published, source);

    for (const auto& child : form.components) {
        const std::string where = source + ":" + std::to_string(child.line) + ": ";
        // Only one level of children is supported; a child that holds components of its own is
        // rejected.
        if (!child.components.empty()) throw EReadError(where + child.name + " cannot hold components");
        TControl* control = nullptr;
        try {
            // Errors from creating, naming or binding the control get the "file:line: " prefix
            // here.
            control = CreateControl(child.className, this);
            control->Name = child.name;
            controls_.push_back(control);
            published.BindField(child.name, control);
        } catch (const EReadError& e) {
            throw EReadError(where + e.what());
        }
        // Kept outside the try block because ApplyProperties adds a fuller prefix of its own.
        ApplyProperties(*control, child, published, source);
    }

    // Every published field must have found a component; the missing ones are listed, separated by
    // ", ".
    const auto unbound = published.UnboundFields();
    if (!unbound.empty()) {
        std::string names;
        for (const auto& name : unbound) names += (names.empty() ? "" : ", ") + name;
        throw EReadError(source + ": no component for the field(s) " + names);
    }
    // Arranging waits until the end, because TextHeight, PixelsPerInch and the font may appear in
    // any order in the layout.
    Arrange();
}

void TForm::Arrange() {
    const double textScale =
        TextHeight > 0 ? static_cast<double>(QFontMetrics(font()).height()) / TextHeight : 1.0;
    scale_ = textScale * 96.0 / PixelsPerInch;
    const auto scaled = [this](int value) { return qRound(value * scale_); };

    for (TControl* control : controls_) {
        control->Widget().setGeometry(scaled(control->Left), scaled(control->Top),
                                      scaled(control->Width), scaled(control->Height));
    }

    std::vector<TControl*> tabStops;
    // Only controls with TabOrder ≥ 0 take part. The stable sort keeps layout order for equal
    // values, and consecutive pairs are then chained.
    std::copy_if(controls_.begin(), controls_.end(), std::back_inserter(tabStops),
                 [](const TControl* c) { return c->TabOrder >= 0; });
    std::stable_sort(tabStops.begin(), tabStops.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder < b->TabOrder; });
    for (std::size_t i = 1; i < tabStops.size(); ++i) {
        QWidget::setTabOrder(&tabStops[i - 1]->Widget(), &tabStops[i]->Widget());
    }

    // The form's position and size are those of its outer frame.
    move(Left, Top);
    // Width and Height are scaled; the position passed to move above is not.
    outerSize_ = QSize(scaled(Width), scaled(Height));
    FitOuterSize();
}

void TForm::FitOuterSize() {
    // Before the window exists there are no frame margins, so the first fit treats the outer size
    // as the client size. fittedMargins_ records the margins that were used.
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    fittedMargins_ = frame;
    resize(outerSize_.width() - frame.left() - frame.right(),
           outerSize_.height() - frame.top() - frame.bottom());
}

bool TForm::event(QEvent* e) {
    const bool result = QWidget::event(e);
    // The window system adds its frame only once the window is shown; keep
    // the outer size the layout gives when it does.
    switch (e->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            // Refits only when the margins differ from those last fitted. The Resize that
            // FitOuterSize itself causes then finds them equal, which stops the recursion.
            if (outerSize_.isValid() && windowHandle() != nullptr &&
                windowHandle()->frameMargins() != fittedMargins_) {
                FitOuterSize();
            }
            break;
        default:
            break;
    }
    return result;
}

// ---- TApplication ----

TApplication::TApplication() {
    Name = "Application";
}

TApplication::~TApplication() = default;

void TApplication::Initialize(int& argc, char** argv) {
    // Fails only when none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set and no platform
    // argument was given.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !HasPlatformArgument(argc, argv)) {
        throw Exception("cannot start: no display to show the window on (DISPLAY is not set)");
    }
    // Qt keeps references to argc and argv, so they must stay valid for as long as app_ lives.
    app_ = std::make_unique<GuiApplication>(argc, argv);
    // The window icon is set only if the resource exists.
    if (QFile::exists(QStringLiteral(":/MAINICON.ico"))) {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.ico")));
    }
}

void TApplication::Run() {
    if (!app_) throw Exception("the application was not initialised");
    // With no forms, the message loop is never entered.
    if (!forms_.empty()) {
        forms_.front()->show();
        QApplication::exec();
    }
    while (!forms_.empty()) forms_.pop_back();
    app_.reset();  // the toolkit ends before the program does
}

void TApplication::HandleException(const std::exception& e) {
    ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
    // A QApplication instance exists only between Initialize and the end of Run; at any other time
    // the message goes to standard error.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMessageBox::critical(QApplication::activeWindow(), QString::fromStdString(Title),
                              QString::fromUtf8(e.what()));
    } else {
        std::fprintf(stderr, "%s: %s\n", Title.c_str(), e.what());
    }
}
