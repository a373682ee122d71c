// Drives the real main window, with the real libVantok.so beside this test
// program, on Qt's offscreen platform.
#include <QClipboard>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QtTest>
#include <link.h>
#include <memory>
#include <string_view>

#include "AnsiCodePage.hpp"
#include "window_testing.hpp"

class WindowTest : public QObject {
    Q_OBJECT

    MainWindow form;

    // The file of the libVantok.so mapped into this process, however it was
    // loaded (by its bare name or by a path); empty when none is.
    static QString LoadedVantok() {
        QString file;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* found) {
                const std::string_view name = info->dlpi_name;
                if (name.find("libVantok.so") == std::string_view::npos) return 0;
                *static_cast<QString*>(found) = QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
                return 1;
            },
            &file);
        return file;
    }

    void Click(TButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Types `text` into the box the way an input method delivers it: each
    // character first composed (preedit), then committed.
    static void ComposeInto(QWidget* box, const QString& text) {
        for (const QChar c : text) {
            QInputMethodEvent preedit(QString(c), {});
            QApplication::sendEvent(box, &preedit);
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
    }

    // Replaces the box's text with `text` through the clipboard, as a person
    // pastes it.
    static void PasteInto(TEdit* box, const QString& text) {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }

    // A text of at least 100,000 bytes in code page 949, Korean included.
    static QString LongText() {
        const QString line = "긴 글 한국어 텍스트 0123456789 a long text, ";
        const auto lineBytes = static_cast<qsizetype>(ToAnsi(line).size());
        return line.repeated((100000 + lineBytes - 1) / lineBytes);
    }

private slots:
    void init() {
        form = ShowMainWindow();
        QVERIFY(form);
    }

    void cleanup() { form.reset(); }

    void startsWithTheKeyAndThreeEmptyBoxes() {
        QCOMPARE(form->Edit4->text(), QString("37"));
        QCOMPARE(form->Edit1->text(), QString());
        QCOMPARE(form->Edit2->text(), QString());
        QCOMPARE(form->Edit3->text(), QString());
        QCOMPARE(form->windowTitle(), QString("Form1"));
        QCOMPARE(form->Label1->text(), QString("공개키"));
        QCOMPARE(form->Label2->text(), QString("입력"));
        QCOMPARE(form->Label3->text(), QString("인코딩"));
        QCOMPARE(form->Label4->text(), QString("디코딩"));
        QCOMPARE(form->Button1->text(), QString("encoding"));
        QCOMPARE(form->Button2->text(), QString("decoding"));
    }

    void layoutBindsEveryValue() {
        // The stored left, top, width and height are those of the outer
        // frame. The offscreen platform gives a framed window a frame of its
        // own (2 pixels on each side), so the client area is the outer size
        // less that frame.
        const double s = form->ScaleFactor();
        const QMargins frame = form->windowHandle()->frameMargins();
        QVERIFY2(frame.left() > 0 && frame.top() > 0 && frame.right() > 0 && frame.bottom() > 0,
                 "the platform reports no frame, so outer and client size cannot be told apart");
        QCOMPARE(form->frameGeometry(), QRect(225, 410, qRound(544 * s), qRound(336 * s)));
        QCOMPARE(form->geometry(), form->frameGeometry() - frame);
        const struct {
            QWidget* widget;
            QRect stored;
        } controls[] = {
            {form->Label1, {200, 48, 36, 13}},  {form->Label2, {8, 88, 24, 13}},
            {form->Label3, {8, 128, 36, 13}},   {form->Label4, {16, 184, 36, 13}},
            {form->Edit1, {80, 88, 121, 21}},   {form->Edit2, {88, 128, 121, 21}},
            {form->Edit4, {248, 48, 25, 21}},   {form->Button1, {248, 104, 75, 25}},
            {form->Button2, {256, 168, 75, 25}}, {form->Edit3, {80, 176, 121, 21}},
        };
        for (const auto& c : controls) {
            const QRect& r = c.stored;
            QCOMPARE(c.widget->geometry(),
                     QRect(qRound(r.x() * s), qRound(r.y() * s), qRound(r.width() * s),
                           qRound(r.height() * s)));
        }
        // Scaling happens exactly when the real line height differs from 13.
        QCOMPARE(s, QFontMetrics(form->font()).height() / 13.0);
        QCOMPARE(form->font().pixelSize(), 11);
        QCOMPARE(form->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));

        for (TEdit* edit : {form->Edit1, form->Edit2, form->Edit4, form->Edit3}) {
            QCOMPARE(edit->ImeName(), QString("한국어(한글) (MS-IME98)"));
            QVERIFY(edit->testAttribute(Qt::WA_InputMethodEnabled));
            QVERIFY(!edit->isReadOnly());
        }

    }

    void tabMovesThroughTheBoxesInTabOrder() {
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->Edit1->setFocus();
        QWidget* order[] = {form->Edit2, form->Edit4, form->Button1, form->Button2, form->Edit3, form->Edit1};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void encodesThenDecodesTypedText() {
        QTest::keyClicks(form->Edit1, "Hello, world");
        Click(form->Button1);
        QCOMPARE(form->Edit2->text(), QString("SLbnft5SUxrFrg9/"));
        Click(form->Button2);
        QCOMPARE(form->Edit3->text(), QString("Hello, world"));
    }

    void koreanTextCrossesAsCodePage949() {
        form->Edit1->setFocus();
        ComposeInto(form->Edit1, "한국어");
        QCOMPARE(form->Edit1->text(), QString("한국어"));
        Click(form->Button1);
        // The cipher text of the code page 949 bytes C7 D1 B1 B9 BE EE.
        QCOMPARE(form->Edit2->text(), QString("x8RrtR5j"));
        Click(form->Button2);
        QCOMPARE(form->Edit3->text(), QString("한국어"));
    }

    void emptyInputGivesEmptyCipherText() {
        form->Edit2->setText("old");
        Click(form->Button1);
        QCOMPARE(form->Edit2->text(), QString());
    }

    void keysAlikeInTheirLowSixteenBitsDecodeAlike() {
        form->Edit1->setText("low half");
        Click(form->Button1);
        for (const char* key : {"65573", "-65499", "37"}) {
            form->Edit3->clear();
            form->Edit4->setText(key);
            Click(form->Button2);
            QCOMPARE(form->Edit3->text(), QString("low half"));
        }
        form->Edit4->setText("38");
        Click(form->Button2);
        QVERIFY(form->Edit3->text() != QString("low half"));
    }

    void badKeyReportsTheConversionAndChangesNoBox_data() {
        QTest::addColumn<QString>("key");
        for (const char* key : {"abc", "", "2147483648", "1.5", " 37", "0x25"}) QTest::newRow(key) << QString(key);
    }
    void badKeyReportsTheConversionAndChangesNoBox() {
        QFETCH(QString, key);
        form->Edit1->setText("text");
        form->Edit2->setText("Zm9v");
        form->Edit3->setText("kept");
        form->Edit4->setText(key);
        for (TButton* button : {form->Button1, form->Button2}) {
            const QStringList messages = MessagesFromClicking(button);
            QCOMPARE(messages, QStringList{"'" + key + "' is not a valid integer value"});
        }
        QCOMPARE(form->Edit2->text(), QString("Zm9v"));
        QCOMPARE(form->Edit3->text(), QString("kept"));
    }

    void malformedCipherTextIsReportedAndChangesNoBox() {
        form->Edit2->setText("abcde");
        form->Edit3->setText("kept");
        QCOMPARE(MessagesFromClicking(form->Button2), QStringList{"Base64: Incorrect string format"});
        QCOMPARE(form->Edit3->text(), QString("kept"));
        // The window carries on.
        form->Edit2->setText("Zm9v");
        QCOMPARE(MessagesFromClicking(form->Button2), QStringList{});
    }

    void unexpectedMessageBoxFailsTheTestAtOnce() {
        form->Edit4->setText("abc");
        QElapsedTimer clock;
        clock.start();
        // The watch reports the box as this test's failure, expected here.
        QEXPECT_FAIL("", "a message box that no test expects fails the test", Continue);
        Click(form->Button1);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed()) + " ms"));
        QCOMPARE(DialogWatch::Instance().TakeUnexpected(), QStringList{"'abc' is not a valid integer value"});
        QCOMPARE(form->Edit2->text(), QString());
    }

    void textsOverNinetyNineBytesPassWhole() {
        const QString text = QString("0123456789").repeated(15) + "끝";
        form->Edit1->setText(text);
        Click(form->Button1);
        QCOMPARE(form->Edit2->text().size(), 4 * ((152 + 2) / 3));
        Click(form->Button2);
        QCOMPARE(form->Edit3->text(), text);
    }

    void everyBoxHoldsALongPastedTextWhole() {
        const QString text = LongText();
        for (TEdit* edit : {form->Edit1, form->Edit2, form->Edit4, form->Edit3}) {
            PasteInto(edit, text);
            QCOMPARE(edit->text().size(), text.size());
            QCOMPARE(edit->text(), text);
        }
    }

    void longKoreanTextRoundTripsWhole() {
        const QString text = LongText();
        const AnsiString bytes = ToAnsi(text);
        QVERIFY2(bytes.size() >= 100000, qPrintable(QString::number(bytes.size())));
        PasteInto(form->Edit1, text);
        QCOMPARE(form->Edit1->text().size(), text.size());
        QCOMPARE(form->Edit1->text(), text);
        Click(form->Button1);
        // The whole cipher text, as the library gives it for the text's bytes.
        HMODULE library = LoadLibrary("libVantok.so");
        QVERIFY2(library != nullptr, LastLoaderError().c_str());
        auto encrypt = reinterpret_cast<CipherProc>(GetProcAddress(library, "Encrypt"));
        QVERIFY(encrypt != nullptr);
        const QString expected = QString::fromLatin1(encrypt(bytes.c_str(), 37));
        FreeLibrary(library);
        QCOMPARE(expected.size(), qsizetype(4 * ((bytes.size() + 2) / 3)));
        QCOMPARE(form->Edit2->text(), expected);
        Click(form->Button2);
        QCOMPARE(form->Edit3->text().size(), text.size());
        QCOMPARE(form->Edit3->text(), text);
    }

    void characterOutsideCodePage949IsRefused() {
        form->Edit1->setText("a😀b");
        form->Edit2->setText("kept");
        const QStringList messages = MessagesFromClicking(form->Button1);
        QCOMPARE(messages, QStringList{"The character \"😀\" (U+1F600) cannot be written in code page 949"});
        QCOMPARE(form->Edit2->text(), QString("kept"));
    }

    // The copy beside the program, found through its run path, also when a
    // libVantok.so is installed in the system's library folders.
    void loadsTheLibraryBesideTheProgram() {
        const QString file = LoadedVantok();
        QVERIFY2(!file.isEmpty(), "no libVantok.so is loaded");
        QCOMPARE(QFileInfo(file).canonicalPath(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
    }

    void destroyingTheWindowUnloadsTheLibraryAfterUse() {
        QVERIFY(!LoadedVantok().isEmpty());
        form->Edit1->setText("Hello, world");
        Click(form->Button1);
        Click(form->Button2);
        QCOMPARE(form->Edit3->text(), QString("Hello, world"));
        form.reset();  // runs the window's destroy handler
        QVERIFY2(LoadedVantok().isEmpty(), qPrintable("the library stayed loaded after the window was destroyed: " + LoadedVantok()));
    }

    void undecodableResultBytesShowVisibly() {
        // A cipher text whose plain bytes are not code page 949: FF 41 80.
        HMODULE library = LoadLibrary("libVantok.so");
        QVERIFY2(library != nullptr, LastLoaderError().c_str());
        auto encrypt = reinterpret_cast<CipherProc>(GetProcAddress(library, "Encrypt"));
        QVERIFY(encrypt != nullptr);
        form->Edit2->setText(QString::fromLatin1(encrypt("\xff" "A\x80", 37)));
        FreeLibrary(library);
        Click(form->Button2);
        QCOMPARE(form->Edit3->text(), QString("\uFFFDA\uFFFD"));
    }

    // Known cipher texts for keys typed into the key box: keys with bit 15
    // set and keys beyond 16 bits, whose low 16 bits act; and Hangul that
    // code page 949 holds beyond EUC-KR (똠 8C 63, 뷁 94 EE, 햏 C1 64).
    void knownCipherTextsForEveryKeyAndCharacter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("cipher");
        const struct {
            const char* text;
            const char* key;
            const char* cipher;
        } rows[] = {
            {"Hello, world", "32768", "yMw+SNpnQ1/Gb73z"},
            {"Hello, world", "65535", "t9aZYxUQTXdG4hI2"},
            {"Hello, world", "-1", "t9aZYxUQTXdG4hI2"},
            {"Hello, world", "305419896", "HvKTvwWulwOYmxu8"},
            {"한국어", "-32768", "R4vJWaIk"},
            {"한국어", "98304", "R4vJWaIk"},
            {"한국어", "2147483647", "OKARDCoB"},
            {"한국어", "-2147483648", "x/MFVm5Q"},
            {"똠방각하 뷁", "37", "jPGpksR/Vkrz6m8="},
            {"똠방각하 뷁", "65535", "c5fuKq6v14+9nX8="},
            {"햏", "305419896", "l9U="},
            {"Ab똠", "32768", "wRlrPw=="},
        };
        for (const auto& row : rows) {
            QTest::addRow("%s, key %s", row.text, row.key)
                << QString(row.text) << QString(row.key) << QString(row.cipher);
        }
    }
    void knownCipherTextsForEveryKeyAndCharacter() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, cipher);
        form->Edit4->setText(key);
        form->Edit1->setText(text);
        Click(form->Button1);
        QCOMPARE(form->Edit2->text(), cipher);
        Click(form->Button2);
        QCOMPARE(form->Edit3->text(), text);
    }

    // The long text's code page 949 bytes pass the converter's buffer many
    // times over; its cipher text is known by its length and SHA-256.
    void longTextGivesItsKnownCipherText() {
        PasteInto(form->Edit1, LongText());
        Click(form->Button1);
        const QByteArray cipher = form->Edit2->text().toLatin1();
        QCOMPARE(cipher.size(), qsizetype(133352));
        QCOMPARE(QCryptographicHash::hash(cipher, QCryptographicHash::Sha256).toHex(),
                 QByteArray("8c1d3e68a63ff9a23e9e3bb5ca1c7b4a161ecb98bdfb15775325a39ddf5dbfa7"));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
