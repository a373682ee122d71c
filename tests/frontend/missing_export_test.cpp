// The window with a libVantok.so that lacks Decrypt (a stand-in library built
// for this test and placed next to this program): encoding works, decoding
// reports the missing function and makes no call.
#include "window_testing.hpp"

class MissingExportTest : public QObject {
    Q_OBJECT

private slots:
    void decodingReportsTheMissingFunction() {
        const MainWindow form = ShowMainWindow();
        QVERIFY(form);
        form->Edit1->setText("text");
        QCOMPARE(MessagesFromClicking(form->Button1), QStringList{});
        QCOMPARE(form->Edit2->text(), QString("stand-in:text"));

        const QStringList messages = MessagesFromClicking(form->Button2);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith("Cannot find the function Decrypt in libVantok.so: "), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains("undefined symbol: Decrypt"), qPrintable(messages[0]));
        QCOMPARE(form->Edit3->text(), QString());
    }
};

QTEST_MAIN(MissingExportTest)
#include "missing_export_test.moc"
