// The window with a libVantok.so that lacks Decrypt (a stand-in library built
// for this test and placed next to this program): encoding works, decoding
// reports the missing function and makes no call.
#include <QtTest>
#include <memory>

#include "Unit1.hpp"
#include "message_boxes.hpp"

class MissingExportTest : public QObject {
    Q_OBJECT

private slots:
    void decodingReportsTheMissingFunction() {
        std::unique_ptr<TForm1, TFormDeleter> form(new TForm1(nullptr));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Edit1->setText("text");
        QCOMPARE(MessageBoxesShownBy([&] { QTest::mouseClick(form->Button1, Qt::LeftButton); }), QStringList{});
        QCOMPARE(form->Edit2->text(), QString("stand-in:text"));

        const QStringList messages = MessageBoxesShownBy([&] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith("Cannot find the function Decrypt in libVantok.so: "), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains("undefined symbol: Decrypt"), qPrintable(messages[0]));
        QCOMPARE(form->Edit3->text(), QString());
    }
};

QTEST_MAIN(MissingExportTest)
#include "missing_export_test.moc"
