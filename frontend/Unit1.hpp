// The main window: a key box, an input box, an encoded box and a decoded box,
// with a button that encodes and a button that decodes through the Vantok
// library, loaded when the window is created.
#ifndef PELLUM_UNIT1_HPP
#define PELLUM_UNIT1_HPP

#include <string>
#include <vantok/vantok.h>

#include "DynamicLibrary.hpp"
#include "Forms.hpp"
#include "StdCtrls.hpp"

class TForm1 : public TForm {
public:  // published: bound by name from the stored layout
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TEdit* Edit4 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* Edit3 = nullptr;
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void FormDestroy(TObject* Sender);

public:
    explicit TForm1(TComponent* Owner);

private:
    // Looks `name` up in the library; throws Exception naming the library or
    // the function, and the loader's reason, when that fails.
    CipherProc LookUp(const char* name);
    // Sends the text of `source` and the key through CipherEntry and shows
    // the result in `target`.
    void RunCipher(TEdit* source, TEdit* target);

    HMODULE LibraryHandle = nullptr;
    CipherProc CipherEntry = nullptr;
    std::string LoadFailure;  // the loader's reason when LibraryHandle is null

    static const Published<TForm1> Members;
};

extern TForm1* Form1;

#endif  // PELLUM_UNIT1_HPP
