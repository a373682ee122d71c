// What the window tests share: the main window, shown, and a watch on every
// dialog the application shows. A message box an action is expected to show
// is read and closed as soon as it opens; any other dialog fails the running
// test at once and is closed, so that no test is ever left waiting on a
// modal box.
#ifndef PELLUM_TESTS_WINDOW_TESTING_HPP
#define PELLUM_TESTS_WINDOW_TESTING_HPP

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QtTest>
#include <memory>
#include <utility>

#include "Unit1.hpp"

using MainWindow = std::unique_ptr<TForm1, TFormDeleter>;

class DialogWatch : public QObject {
public:
    // The one watch of the application, installed on first use.
    static DialogWatch& Instance() {
        static QPointer<DialogWatch> watch;
        if (watch == nullptr) {
            watch = new DialogWatch(qApp);
            qApp->installEventFilter(watch);
        }
        return *watch;
    }

    // While one lives, the texts of the message boxes shown go to `messages`.
    class Expecting {
    public:
        explicit Expecting(QStringList& messages) : previous_(Instance().expected_) {
            Instance().expected_ = &messages;
        }
        ~Expecting() { Instance().expected_ = previous_; }
        Expecting(const Expecting&) = delete;
        Expecting& operator=(const Expecting&) = delete;

    private:
        QStringList* previous_;
    };

    // The texts of the dialogs no test expected, since the last call.
    QStringList TakeUnexpected() { return std::exchange(unexpected_, {}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr) return false;
        auto* box = qobject_cast<QMessageBox*>(dialog);
        const QString text = box != nullptr ? box->text() : dialog->windowTitle();
        if (expected_ != nullptr && box != nullptr) {
            *expected_ << text;
        } else {
            unexpected_ << text;
            QTest::qFail(qPrintable("a dialog no test expected opened: " + text), __FILE__, __LINE__);
        }
        // Closed from its own event loop, once it runs.
        QMetaObject::invokeMethod(
            dialog,
            [dialog = QPointer<QDialog>(dialog), isBox = box != nullptr] {
                if (dialog) dialog->done(isBox ? int(QMessageBox::Ok) : int(QDialog::Rejected));
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    using QObject::QObject;

    QStringList* expected_ = nullptr;
    QStringList unexpected_;
};

// Creates the main window and shows it; null when it never appears.
inline MainWindow ShowMainWindow() {
    DialogWatch::Instance();
    MainWindow form(new TForm1(nullptr));
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) form.reset();
    return form;
}

// The texts of the message boxes `action` shows, each closed as it opens.
template <class Action>
QStringList MessageBoxesShownBy(Action action) {
    QStringList messages;
    const DialogWatch::Expecting expecting(messages);
    action();
    return messages;
}

inline QStringList MessagesFromClicking(TButton* button) {
    return MessageBoxesShownBy([button] { QTest::mouseClick(button, Qt::LeftButton); });
}

#endif  // PELLUM_TESTS_WINDOW_TESTING_HPP
