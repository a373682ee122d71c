// Pellum: a window for trying the Vantok cipher by hand.
#include "Forms.hpp"
#include "Unit1.hpp"

int main(int argc, char* argv[]) {
    try {
        Application->Initialize(argc, argv);
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
