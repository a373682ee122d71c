#include "DynamicLibrary.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

thread_local std::string lastError;

void RememberError(const char* fallback) {
    const char* reason = dlerror();
    lastError = reason != nullptr ? reason : fallback;
}

// The folders the loader searches for a library the program itself loads by
// name: LD_LIBRARY_PATH, the program's run path with $ORIGIN expanded, and
// the system's folders, as the loader computes them for the main program.
std::vector<std::string> ProgramSearchPath() {
    std::vector<std::string> folders;
    void* program = dlopen(nullptr, RTLD_NOW);
    if (program == nullptr) return folders;
    Dl_serinfo size;
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0) {
        // Dl_serinfo ends in a flexible array: storage of dls_size bytes,
        // aligned for the structure, set up by the loader itself.
        const std::size_t bytes = std::max<std::size_t>(size.dls_size, sizeof(Dl_serinfo));
        std::vector<std::max_align_t> storage((bytes + sizeof(std::max_align_t) - 1) /
                                              sizeof(std::max_align_t));
        auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
        if (dlinfo(program, RTLD_DI_SERINFOSIZE, info) == 0 &&
            dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
        }
    }
    dlclose(program);
    return folders;
}

}  // namespace

HMODULE LoadLibrary(const std::string& fileName) {
    HMODULE module = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr || fileName.find('/') != std::string::npos) {
        if (module == nullptr) RememberError("cannot load the library");
        return module;
    }
    // The loader searches a bare name along the run path of the object that
    // called dlopen. When dlopen is wrapped by a library loaded before the
    // program (AddressSanitizer's interceptor, say), the wrapper is that
    // caller and the program's run path is never searched. Search the
    // program's own folders then, in the loader's order. In a plain process
    // this finds nothing the loader has not already tried, and a library
    // that loaded by its bare name loads exactly as before.
    RememberError("cannot load the library");
    const std::string bareNameError = lastError;
    for (const std::string& folder : ProgramSearchPath()) {
        module = dlopen((folder + "/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) return module;
    }
    lastError = bareNameError;  // the loader's reason for the name as given
    return nullptr;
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
