#include "Unit1.hpp"

#include <vector>

TForm1* Form1 = nullptr;

namespace {

// The library's load name: Vantok under this platform's naming for shared
// libraries, with no directory, so the platform's usual search finds it (on
// Windows the program's folder first, on Linux the program's run path).
#ifdef _WIN32
constexpr const char* LibraryName = "Vantok.dll";
#else
constexpr const char* LibraryName = "libVantok.so";
#endif

}  // namespace

const Published<TForm1> TForm1::Members = Published<TForm1>("TForm1")
    .Field("Edit1", &TForm1::Edit1)
    .Field("Edit2", &TForm1::Edit2)
    .Field("Edit4", &TForm1::Edit4)
    .Field("Button1", &TForm1::Button1)
    .Field("Button2", &TForm1::Button2)
    .Field("Label1", &TForm1::Label1)
    .Field("Label2", &TForm1::Label2)
    .Field("Label3", &TForm1::Label3)
    .Field("Label4", &TForm1::Label4)
    .Field("Edit3", &TForm1::Edit3)
    .Method("Button1Click", &TForm1::Button1Click)
    .Method("Button2Click", &TForm1::Button2Click)
    .Method("FormDestroy", &TForm1::FormDestroy);

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    Published<TForm1>::Of members(Members, *this);
    ReadLayout(members, ":/Unit1.dfm");
    LibraryHandle = LoadLibrary(LibraryName);
    if (LibraryHandle == nullptr) LoadFailure = LastLoaderError();
}

CipherProc TForm1::LookUp(const char* name) {
    if (LibraryHandle == nullptr) {
        throw Exception(std::string("Cannot load the library ") + LibraryName + ": " + LoadFailure);
    }
    auto* function = reinterpret_cast<CipherProc>(GetProcAddress(LibraryHandle, name));
    if (function == nullptr) {
        throw Exception(std::string("Cannot find the function ") + name + " in " + LibraryName + ": " +
                        LastLoaderError());
    }
    return function;
}

void TForm1::RunCipher(TEdit* source, TEdit* target) {
    // The buffer is sized to the text, so a text of any length passes whole.
    const AnsiString text = source->Text();
    std::vector<char> TextBuffer(text.size() + 1);
    StrPCopy(TextBuffer.data(), text);
    const int key = StrToInt(Edit4->Text());
    target->SetText(StrPas(CipherEntry(TextBuffer.data(), key)));
}

void TForm1::Button1Click(TObject*) {
    CipherEntry = LookUp("Encrypt");
    RunCipher(Edit1, Edit2);
}

void TForm1::Button2Click(TObject*) {
    CipherEntry = LookUp("Decrypt");
    RunCipher(Edit2, Edit3);
}

void TForm1::FormDestroy(TObject*) {
    FreeLibrary(LibraryHandle);
    LibraryHandle = nullptr;
}
