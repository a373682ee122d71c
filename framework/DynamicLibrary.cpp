#include "DynamicLibrary.hpp"

#include <dlfcn.h>

namespace {

thread_local std::string lastError;

void RememberError(const char* fallback) {
    const char* reason = dlerror();
    lastError = reason != nullptr ? reason : fallback;
}

}  // namespace

HMODULE LoadLibrary(const std::string& fileName) {
    HMODULE module = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) RememberError("cannot load the library");
    return module;
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr) {
        lastError = "the library is not loaded";
        return nullptr;
    }
    dlerror();  // clear, so that a null result can be told from an error
    void* address = dlsym(module, name);
    if (address == nullptr) RememberError("no such function");
    return address;
}

bool FreeLibrary(HMODULE module) {
    if (module == nullptr) return true;
    if (dlclose(module) == 0) return true;
    RememberError("cannot release the library");
    return false;
}

std::string LastLoaderError() {
    return lastError;
}
