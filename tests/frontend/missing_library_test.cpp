// The window without its library: this test program runs from a folder
// where no libVantok.so is found. The window still opens, and each click
// reports what is missing and why instead of calling anything.
#include <dlfcn.h>
#include <link.h>

#include "window_testing.hpp"

class MissingLibraryTest : public QObject {
    Q_OBJECT

private slots:
    // With a libVantok.so installed in the system's library folders the
    // window finds that one, as it would for anyone: there is no missing
    // library to test on such a machine.
    void initTestCase() {
        HMODULE installed = LoadLibrary("libVantok.so");
        if (installed == nullptr) return;
        link_map* map = nullptr;
        const QString file = dlinfo(installed, RTLD_DI_LINKMAP, &map) == 0 ? map->l_name : "?";
        FreeLibrary(installed);
        QSKIP(qPrintable("a libVantok.so is installed on this system, where every program finds it: " + file));
    }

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
