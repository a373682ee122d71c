// Drives Pellum.exe as a user would, from another process: finds its
// window, types into the boxes (WM_SETTEXT), presses the buttons (BM_CLICK),
// reads the boxes and the message boxes back (WM_GETTEXT), and checks the
// window's geometry and tab order. Every check that fails is reported; the
// exit status is 0 only when all passed and Pellum ended with status 0 when
// its window was closed.
//
//   pellum_driver.exe [READY_FILE]
//
// Pellum.exe and Vantok.dll sit in the driver's own folder. With READY_FILE,
// the driver creates that file once the window shows a Korean round trip
// and waits until someone (taking a screenshot) deletes it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <vantok/vantok.h>

namespace {

int failures = 0;

std::string Narrow(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                        nullptr);
    return out;
}

std::wstring Widen(const char* text, UINT codePage) {
    const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, out.data(), length);
    out.resize(out.size() - 1);
    return out;
}

void Check(bool passed, const std::string& what) {
    if (passed) return;
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++failures;
}

void CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
    Check(actual == expected, what + ": \"" + Narrow(actual) + "\", expected \"" + Narrow(expected) + "\"");
}

[[noreturn]] void Stop(const std::string& why) {
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    std::exit(1);
}

constexpr UINT Timeout = 20000;  // ms for any one answer from Pellum

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, Timeout, &result) == 0) {
        Stop("Pellum did not answer message " + std::to_string(message) + " within 20 s");
    }
    return static_cast<LRESULT>(result);
}

std::wstring TextOf(HWND window) {
    std::vector<wchar_t> text(static_cast<std::size_t>(Send(window, WM_GETTEXTLENGTH, 0, 0)) + 1);
    Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

void SetTextOf(HWND window, const std::wstring& text) {
    Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

struct WindowSearch {
    DWORD process;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process || ClassOf(window) != search.className || !IsWindowVisible(window)) return TRUE;
    search.found = window;
    return FALSE;
}

// The visible top-level window of class `className` of the process
// `process`, waited for up to 20 s; null if none came.
HWND WaitForWindow(DWORD process, const wchar_t* className) {
    WindowSearch search{process, className, nullptr};
    for (int waited = 0; waited < static_cast<int>(Timeout); waited += 100) {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        Sleep(100);
    }
    return nullptr;
}

// The text of a message box, and its title; closes it with its OK button.
struct MessageBoxSeen {
    std::wstring title;
    std::wstring text;
};

MessageBoxSeen CloseMessageBox(HWND box) {
    MessageBoxSeen seen{TextOf(box), {}};
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == L"Static" && GetDlgCtrlID(child) == 0xFFFF) seen.text = TextOf(child);
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return seen;
}

// Presses `button` where the press shows a message box: the press waits
// for the box, so it is posted, and the box is read and closed.
MessageBoxSeen PressExpectingMessageBox(HWND button, DWORD process) {
    PostMessageW(button, BM_CLICK, 0, 0);
    HWND box = WaitForWindow(process, L"#32770");
    if (box == nullptr) Stop("no message box came within 20 s");
    const MessageBoxSeen seen = CloseMessageBox(box);
    for (int waited = 0; IsWindow(box) && waited < static_cast<int>(Timeout); waited += 50) Sleep(50);
    Check(!IsWindow(box), "the message box stays open after OK");
    return seen;
}

struct Control {
    const char* name;
    const wchar_t* className;
    RECT bounds;  // left, top, right, bottom in the form's client area
    const wchar_t* text;
    HWND window;
};

}  // namespace

int main(int argc, char** argv) {
    // Pellum.exe beside this program.
    wchar_t folder[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, folder, MAX_PATH);
    std::wstring path(folder, length);
    path = path.substr(0, path.find_last_of(L"\\/") + 1);
    std::wstring command = L"\"" + path + L"Pellum.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION pellum{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, path.c_str(), &startup,
                        &pellum)) {
        Stop("cannot start " + Narrow(command) + ": error " + std::to_string(GetLastError()));
    }
    const HWND form = WaitForWindow(pellum.dwProcessId, L"TForm1");
    if (form == nullptr) Stop("Pellum showed no window of class TForm1 within 20 s");

    // The layout: the outer frame, and every control in the client area.
    CheckText(TextOf(form), L"Form1", "the window's title");
    RECT outer;
    GetWindowRect(form, &outer);
    Check(outer.left == 225 && outer.top == 410 && outer.right - outer.left == 544 && outer.bottom - outer.top == 336,
          "the window's outer frame is " + std::to_string(outer.right - outer.left) + "x" +
              std::to_string(outer.bottom - outer.top) + " at " + std::to_string(outer.left) + "," +
              std::to_string(outer.top) + ", not 544x336 at 225,410");
    Control controls[] = {
        {"Label1", L"Static", {200, 48, 236, 61}, L"공개키", nullptr},
        {"Label2", L"Static", {8, 88, 32, 101}, L"입력", nullptr},
        {"Label3", L"Static", {8, 128, 44, 141}, L"인코딩", nullptr},
        {"Label4", L"Static", {16, 184, 52, 197}, L"디코딩", nullptr},
        {"Edit1", L"Edit", {80, 88, 201, 109}, L"", nullptr},
        {"Edit2", L"Edit", {88, 128, 209, 149}, L"", nullptr},
        {"Edit4", L"Edit", {248, 48, 273, 69}, L"37", nullptr},
        {"Button1", L"Button", {248, 104, 323, 129}, L"encoding", nullptr},
        {"Button2", L"Button", {256, 168, 331, 193}, L"decoding", nullptr},
        {"Edit3", L"Edit", {80, 176, 201, 197}, L"", nullptr},
    };
    int children = 0;
    for (HWND child = GetWindow(form, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        ++children;
        RECT bounds;
        GetWindowRect(child, &bounds);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&bounds), 2);
        for (auto& control : controls) {
            if (ClassOf(child) == control.className && EqualRect(&bounds, &control.bounds)) control.window = child;
        }
    }
    Check(children == 10, "the window has " + std::to_string(children) + " controls, not 10");
    for (const auto& control : controls) {
        if (control.window == nullptr) Stop(std::string("no control where ") + control.name + " belongs");
        CheckText(TextOf(control.window), control.text, std::string("the start text of ") + control.name);
    }
    // The labels' font, the layout's MS Sans Serif of 11 pixels, has the
    // Hangul of their captions (as on a Korean Windows, where a Hangul font
    // stands behind it): else they show as boxes.
    const HDC screen = GetDC(nullptr);
    const HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Sans Serif");
    const HGDIOBJ previous = SelectObject(screen, font);
    WORD glyphs[9];
    const std::wstring captions = L"공개키입력인코딩";
    GetGlyphIndicesW(screen, captions.c_str(), static_cast<int>(captions.size()), glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    Check(std::find(glyphs, glyphs + captions.size(), 0xFFFF) == glyphs + captions.size(),
          "the font MS Sans Serif has no Hangul here: the labels show as boxes");
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);

    const HWND edit1 = controls[4].window, edit2 = controls[5].window, edit4 = controls[6].window;
    const HWND button1 = controls[7].window, button2 = controls[8].window, edit3 = controls[9].window;

    // Tab order: Edit1, Edit2, Edit4, Button1, Button2, Edit3, round again;
    // the focus starts on Edit1.
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(pellum.dwThreadId, &thread);
    Check(thread.hwndFocus == edit1, "the focus does not start on Edit1");
    const std::pair<HWND, const char*> tabOrder[] = {{edit1, "Edit1"},     {edit2, "Edit2"},     {edit4, "Edit4"},
                                                     {button1, "Button1"}, {button2, "Button2"}, {edit3, "Edit3"},
                                                     {edit1, "Edit1"}};
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
        std::string what = "Tab from ";
        what.append(tabOrder[i].second).append(" does not go to ").append(tabOrder[i + 1].second);
        Check(GetNextDlgTabItem(form, tabOrder[i].first, FALSE) == tabOrder[i + 1].first, what);
    }

    // The library itself, for the cipher texts the window must show.
    HMODULE library = LoadLibraryA("Vantok.dll");
    if (library == nullptr) Stop("the driver cannot load Vantok.dll");
    const auto encrypt = reinterpret_cast<CipherProc>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Encrypt")));

    // Encodes `text` (`ansiText` in code page 949) and decodes it again;
    // `cipherText`, when given, is the cipher text known for key 37.
    const auto roundTrip = [&](const std::wstring& text, const char* ansiText, const wchar_t* cipherText) {
        SetTextOf(edit1, text);
        Send(button1, BM_CLICK, 0, 0);
        if (cipherText != nullptr) CheckText(TextOf(edit2), cipherText, "the cipher text of \"" + Narrow(text) + "\"");
        CheckText(TextOf(edit2), Widen(encrypt(ansiText, 37), CP_ACP), "the library's cipher text");
        Send(button2, BM_CLICK, 0, 0);
        CheckText(TextOf(edit3), text, "the decoded text");
    };
    roundTrip(L"Hello, world", "Hello, world", L"SLbnft5SUxrFrg9/");
    // Korean: code page 949 bytes C7D1 B1B9 BEEE cross to the library.
    roundTrip(L"한국어", "\xc7\xd1\xb1\xb9\xbe\xee", L"x8RrtR5j");

    if (argc > 1) {
        const HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ready == INVALID_HANDLE_VALUE) Stop(std::string("cannot create ") + argv[1]);
        CloseHandle(ready);
        for (int waited = 0; GetFileAttributesA(argv[1]) != INVALID_FILE_ATTRIBUTES; waited += 100) {
            if (waited > 60000) Stop("nobody took the screenshot within 60 s");
            Sleep(100);
        }
    }

    // A key that is not a number: the conversion's error, and no output box
    // changes; then the window carries on.
    SetTextOf(edit4, L"abc");
    MessageBoxSeen seen = PressExpectingMessageBox(button1, pellum.dwProcessId);
    CheckText(seen.text, L"'abc' is not a valid integer value", "the message box of the key \"abc\"");
    CheckText(seen.title, L"Pellum", "the message box's title");
    CheckText(TextOf(edit2), L"x8RrtR5j", "the encoded box after the refused key");
    SetTextOf(edit4, L"37");
    roundTrip(L"again", "again", nullptr);

    // A malformed cipher text: the library's error in a message box, and the
    // decoded box keeps its text; then the window carries on.
    SetTextOf(edit2, L"abc");
    seen = PressExpectingMessageBox(button2, pellum.dwProcessId);
    CheckText(seen.text, L"Base64: Incorrect string format", "the message box of the cipher text \"abc\"");
    CheckText(TextOf(edit3), L"again", "the decoded box after the malformed cipher text");
    roundTrip(L"Hello, world", "Hello, world", L"SLbnft5SUxrFrg9/");

    // Closing the window ends the program, with status 0.
    PostMessageW(form, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pellum.hProcess, Timeout) != WAIT_OBJECT_0) Stop("Pellum did not end within 20 s of closing");
    DWORD status = 1;
    GetExitCodeProcess(pellum.hProcess, &status);
    Check(status == 0, "Pellum ended with status " + std::to_string(status));
    FreeLibrary(library);
    return failures == 0 ? 0 : 1;
}
