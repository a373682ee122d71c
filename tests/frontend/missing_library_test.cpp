// The window without its library: this test program runs from a folder
// where no libVantok.so is found. The window still opens, and each click
// reports what is missing and why instead of calling anything.
#include "window_testing.hpp"

class MissingLibraryTest : public QObject {
    Q_OBJECT

private slots:
    void clicksReportTheLibraryAndTheReason() {
        const MainWindow form = ShowMainWindow();
        QVERIFY(form);
        form->Edit1->setText("text");
        form->Edit2->setText("Zm9v");
        for (TButton* button : {form->Button1, form->Button2}) {
            const QStringList messages = MessagesFromClicking(button);
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages[0].startsWith("Cannot load the library libVantok.so: "), qPrintable(messages[0]));
            QVERIFY2(messages[0].contains("No such file or directory"), qPrintable(messages[0]));
        }
        QCOMPARE(form->Edit2->text(), QString("Zm9v"));
        QCOMPARE(form->Edit3->text(), QString());
    }
};

QTEST_MAIN(MissingLibraryTest)
#include "missing_library_test.moc"
