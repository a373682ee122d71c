// Observes the message boxes an action shows: each one is read and closed as
// soon as it opens, so that no test is ever left waiting on a modal box.
#ifndef PELLUM_TESTS_MESSAGE_BOXES_HPP
#define PELLUM_TESTS_MESSAGE_BOXES_HPP

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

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

#endif  // PELLUM_TESTS_MESSAGE_BOXES_HPP
