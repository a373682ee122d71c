// What the window tests share: the main window, shown, and the message boxes
// an action shows, each read and closed as soon as it opens, so that no test
// is ever left waiting on a modal box.
#ifndef PELLUM_TESTS_WINDOW_TESTING_HPP
#define PELLUM_TESTS_WINDOW_TESTING_HPP

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "Unit1.hpp"

using MainWindow = std::unique_ptr<TForm1, TFormDeleter>;

// Creates the main window and shows it; null when it never appears.
inline MainWindow ShowMainWindow() {
    MainWindow form(new TForm1(nullptr));
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) form.reset();
    return form;
}

template <class Action>
QStringList MessageBoxesShownBy(Action action) {
    QStringList messages;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&messages] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    watcher.start();
    action();
    watcher.stop();
    return messages;
}

inline QStringList MessagesFromClicking(TButton* button) {
    return MessageBoxesShownBy([button] { QTest::mouseClick(button, Qt::LeftButton); });
}

#endif  // PELLUM_TESTS_WINDOW_TESTING_HPP
