// Reading stored layouts, and binding their names to a form's published
// members: every name that does not bind stops the form with a clear message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryFile>

#include "FormDescription.hpp"
#include "Forms.hpp"
#include "StdCtrls.hpp"

namespace {

TEST(FormDescription, ReadsObjectsPropertiesAndValues) {
    const ComponentDescription form = ReadFormDescription(
        "object Form1: TForm1\n"
        "  Left = -5\n"
        "  Caption = 'it''s '#54620'x'\n"
        "  Font.Style = [fsBold, fsItalic]\n"
        "  Font.Charset = DEFAULT_CHARSET\n"
        "  Empty = []\n"
        "  object Label1: TLabel\n"
        "    Caption = '\xc7\xd1'\n"
        "  end\n"
        "end\n",
        "test.dfm");
    EXPECT_EQ(form.name, "Form1");
    EXPECT_EQ(form.className, "TForm1");
    ASSERT_EQ(form.properties.size(), 5u);
    EXPECT_EQ(form.properties[0].value.AsInteger(), -5);
    EXPECT_EQ(form.properties[1].value.AsString(), "it's 한x");
    EXPECT_EQ(form.properties[2].name, "Font.Style");
    EXPECT_EQ(form.properties[2].value.AsSet(), (PropertyValue::Set{"fsBold", "fsItalic"}));
    EXPECT_EQ(form.properties[3].value.AsIdentifier(), "DEFAULT_CHARSET");
    EXPECT_TRUE(form.properties[4].value.AsSet().empty());
    ASSERT_EQ(form.components.size(), 1u);
    EXPECT_EQ(form.components[0].properties[0].value.AsString(), "한");
    // Lines count from 1, and a component's line is the one holding its "object" keyword: "object
    // Label1" is the seventh line of the text.
    EXPECT_EQ(form.components[0].line, 7);
}

// A "#" code stands for one character, written out as its UTF-8 bytes. So #128512 becomes four
// bytes. #0 keeps a zero byte inside the string, which is why the expected text is built with an
// explicit length of 3.
TEST(FormDescription, HoldsCharacterCodesAsUtf8) {
    const std::pair<const char*, std::string> cases[] = {
        {"#65", "A"}, {"#233", "é"}, {"#54620", "한"}, {"#128512", "😀"}, {"'a'#0'b'", std::string("a\0b", 3)},
    };
    for (const auto& [value, text] : cases) {
        const ComponentDescription form =
            ReadFormDescription(std::string("object F: TF\n  Caption = ") + value + "\nend\n", "test.dfm");
        EXPECT_EQ(form.properties[0].value.AsString(), text) << value;
    }
}

// Every error names the file and line as "file:line:". A text that stops before its closing "end"
// is reported one line past its last line. 55296 is the first UTF-16 surrogate and 1114112 is one
// past the last Unicode code point, so both are refused.
TEST(FormDescription, NamesTheLineOfAMalformedText) {
    const std::pair<const char*, const char*> cases[] = {
        {"object Form1: TForm1\n  Left 5\nend\n", "test.dfm:2: expected '='"},
        {"object Form1: TForm1\n  Caption = 'open\nend\n", "test.dfm:2: unterminated string"},
        {"object Form1: TForm1\n  Left = 1\n", "test.dfm:3: expected a name"},
        {"object Form1 TForm1\nend\n", "test.dfm:1: expected ':'"},
        {"object Form1: TForm1\nend\nend\n", "test.dfm:3: text after the form's final 'end'"},
        {"object Form1: TForm1\n  Caption = #55296\nend\n", "test.dfm:2: bad character code"},
        {"object Form1: TForm1\n  Caption = #1114112\nend\n", "test.dfm:2: bad character code"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ReadFormDescription(text, "test.dfm");
            // If the read does not throw, the case fails here instead of passing silently.
            ADD_FAILURE() << "read: " << text;
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// A form with one published box, one button and one handler.
class TTestForm : public TForm {
public:
    // These fields start as null, so the test can see that reading the layout set them.
    TEdit* Edit1 = nullptr;
    TButton* Button1 = nullptr;
    void Button1Click(TObject*) { ++clicks; }

    int clicks = 0;

    // ReadLayout builds the layout's components and stores each one in the published field of the
    // same name. It joins events to the published methods. When a name does not bind, it throws
    // EReadError, so construction fails.
    TTestForm(const QString& layoutFile) : TForm(nullptr) {
        Published<TTestForm>::Of members(Members, *this);
        ReadLayout(members, layoutFile);
    }

    static const Published<TTestForm> Members;
};

// The layout's names must match these exactly. For example, "OnClick = Button1Click" binds only
// because that method is registered under that name.
const Published<TTestForm> TTestForm::Members = Published<TTestForm>("TTestForm")
    .Field("Edit1", &TTestForm::Edit1)
    .Field("Button1", &TTestForm::Button1)
    .Method("Button1Click", &TTestForm::Button1Click);

class FormLayout : public ::testing::Test {
protected:
    std::unique_ptr<TTestForm, TFormDeleter> Build(const std::string& children) {
        file_.open();
        file_.resize(0);
        file_.write(("object TestForm: TTestForm\n  Width = 200\n  Height = 100\n" + children + "end\n").c_str());
        file_.close();
        return std::unique_ptr<TTestForm, TFormDeleter>(new TTestForm(file_.fileName()));
    }

    // A form that builds without error is destroyed as soon as Build's result is dropped.
    std::string BuildError(const std::string& children) {
        try {
            Build(children);
        } catch (const EReadError& e) {
            return e.what();
        }
        return "no error";
    }

    static constexpr const char* Edit = "  object Edit1: TEdit\n  end\n";
    static constexpr const char* Button = "  object Button1: TButton\n    OnClick = Button1Click\n  end\n";

    QTemporaryFile file_;
};

TEST_F(FormLayout, BindsFieldsAndEventsByName) {
    auto form = Build(std::string(Edit) + Button);
    ASSERT_NE(form->Edit1, nullptr);
    ASSERT_NE(form->Button1, nullptr);
    EXPECT_EQ(form->Edit1->Name, "Edit1");
    // The click reaches Button1Click only through the OnClick binding made while the layout was
    // read.
    form->Button1->click();
    EXPECT_EQ(form->clicks, 1);
}

TEST_F(FormLayout, RefusesNamesThatDoNotBind) {
    file_.open();  // fixes the temporary file's name, which the messages start with
    file_.close();
    const std::string where = QFileInfo(file_.fileName()).fileName().toStdString() + ":";
    const std::pair<std::string, std::string> cases[] = {
        {Edit, where + " no component for the field(s) Button1"},
        {std::string(Edit) + Button + "  object Edit9: TEdit\n  end\n",
         where + "9: TTestForm has no field Edit9"},
        {std::string(Edit) + "  object Button1: TButton\n    OnClick = Missing\n  end\n",
         where + "7: Button1.OnClick: TTestForm has no method Missing"},
        {std::string(Edit) + Button + "  object Edit1: TButton\n  end\n",
         where + "9: component Edit1 does not fit the field of that name"},
        {std::string("  object Edit1: TEdit\n    Colour = clRed\n  end\n") + Button,
         where + "5: Edit1.Colour: Edit1 has no property Colour"},
        {std::string(Edit) + "  object Button1: TButton\n    OnChange = Button1Click\n  end\n",
         where + "7: Button1.OnChange: Button1 has no event OnChange"},
        {std::string(Edit) + "  object Button1: TSpeedButton\n  end\n",
         where + "6: unknown component class TSpeedButton"},
    };
    // Each case rebuilds the file from scratch, so one case's text never affects the next.
    for (const auto& [children, message] : cases) EXPECT_EQ(BuildError(children), message);
}

}  // namespace

int main(int argc, char** argv) {
    // This must be set before QApplication is constructed, because the platform is chosen then.
    // "offscreen" lets the widgets exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
