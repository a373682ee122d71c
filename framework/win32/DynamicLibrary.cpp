/*
 * Wraps the system loader. Each failure's reason is recorded in a per-thread string, and a
 * looked-up function is handed out only through GuardedEntry.
 */
#include "DynamicLibrary.hpp"

#include "LibraryGuard.hpp"
#include "SystemLoader.hpp"

namespace {

// Only failures write this, so after a success LastLoaderError still returns the older message.
thread_local std::string lastError;

}  // namespace

HMODULE LoadLibrary(const std::string& fileName) {
    HMODULE module = SystemLoadLibrary(fileName.c_str());
    if (module == nullptr) lastError = SystemLastError();
    return module;
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr) {
        lastError = "the library is not loaded";
        return nullptr;
    }
    void* function = SystemProcAddress(module, name);
    if (function == nullptr) {
        lastError = SystemLastError();
        return nullptr;
    }
    return GuardedEntry(function);
}

bool FreeLibrary(HMODULE module) {
    if (module == nullptr) return true;
    if (SystemFreeLibrary(module)) return true;
    lastError = SystemLastError();
    return false;
}

std::string LastLoaderError() {
    return lastError;
}
