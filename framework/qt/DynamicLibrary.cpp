#include "DynamicLibrary.hpp"

#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

thread_local std::string lastError;

void RememberError(const char* fallback) {
    const char* reason = dlerror();
    lastError = reason != nullptr ? reason : fallback;
}

// The folders the loader searches, in its order, for a library that the
// object `handle` loads by name: LD_LIBRARY_PATH's, the object's run path
// with $ORIGIN expanded, and the system's folders. Releases the handle;
// empty for a null one.
std::vector<std::string> SearchPathOf(void* handle) {
    std::vector<std::string> folders;
    if (handle == nullptr) return folders;
    Dl_serinfo size;
    if (dlinfo(handle, RTLD_DI_SERINFOSIZE, &size) == 0) {
        // Dl_serinfo ends in a flexible array: storage of dls_size bytes,
        // aligned for the structure, set up by the loader itself.
        const std::size_t bytes = std::max<std::size_t>(size.dls_size, sizeof(Dl_serinfo));
        std::vector<std::max_align_t> storage((bytes + sizeof(std::max_align_t) - 1) /
                                              sizeof(std::max_align_t));
        auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
        if (dlinfo(handle, RTLD_DI_SERINFOSIZE, info) == 0 &&
            dlinfo(handle, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
        }
    }
    dlclose(handle);
    return folders;
}

// The folders the loader searches for a library the program itself loads by
// name before it turns to its cache: the program's search path without the
// system's folders, which end every object's search path alike, that of the
// C library (which has no run path) among them.
std::vector<std::string> ProgramOwnSearchPath() {
    std::vector<std::string> folders = SearchPathOf(dlopen(nullptr, RTLD_NOW));
    const std::vector<std::string> system = SearchPathOf(dlopen(LIBC_SO, RTLD_NOW | RTLD_NOLOAD));
    auto common = system.rbegin();
    while (!folders.empty() && common != system.rend() && folders.back() == *common) {
        folders.pop_back();
        ++common;
    }
    return folders;
}

}  // namespace

HMODULE LoadLibrary(const std::string& fileName) {
    // The loader searches a bare name along the run path of the object that
    // called dlopen. When dlopen is wrapped by a library loaded before the
    // program (AddressSanitizer's interceptor, say), the wrapper is that
    // caller: the program's run path would be passed over and a copy in the
    // system's library cache taken instead of the program's own. So the
    // program's own folders are searched here first, in the loader's order;
    // in a plain process that is the order dlopen itself takes. As for the
    // loader, the first file of that name is the one loaded or failed.
    if (fileName.find('/') == std::string::npos) {
        for (const std::string& folder : ProgramOwnSearchPath()) {
            const std::string path = folder + "/" + fileName;
            if (access(path.c_str(), F_OK) != 0) continue;
            HMODULE module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) RememberError("cannot load the library");
            return module;
        }
    }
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
