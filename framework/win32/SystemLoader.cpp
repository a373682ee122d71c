/*
 * Thin wrappers over the Win32 loader calls, plus SystemLastError, which reports GetLastError's
 * code as "message (error N)", with the system's text converted to UTF-8, or as "error N" alone
 * when the system gives no text.
 */
#include "SystemLoader.hpp"

#include <windows.h>

#include <string_view>

#include "AnsiCodePage.hpp"

HMODULE SystemLoadLibrary(const char* fileName) {
    return LoadLibraryA(fileName);
}

void* SystemProcAddress(HMODULE module, const char* name) {
    // Through void (*)(): the cast between function and object pointers
    // that GCC documents as kept whole.
    return reinterpret_cast<void*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

bool SystemFreeLibrary(HMODULE module) {
    return FreeLibrary(module) != 0;
}

std::string SystemLastError() {
    // Read first, before the calls below can change the thread's last error.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view message(text, length);
    // Trailing line breaks, full stops and spaces are dropped so the code can follow, as in "…not
    // be found. \r\n" becoming "…not be found (error N)".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.' ||
                                message.back() == L' ')) {
        message.remove_suffix(1);
    }
    std::string reason = "error " + std::to_string(code);
    if (!message.empty()) reason = Utf8FromWide(message) + " (" + reason + ")";
    // Frees the buffer FormatMessageW allocated, after the message has been copied into `reason`.
    LocalFree(text);
    return reason;
}
