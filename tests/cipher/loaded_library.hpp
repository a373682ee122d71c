// libVantok.so as a real caller gets it: loaded with dlopen() by its file
// name, RTLD_LOCAL, and its exports looked up by name. The test programs
// never link against the library.
#ifndef VANTOK_TESTS_LOADED_LIBRARY_HPP
#define VANTOK_TESTS_LOADED_LIBRARY_HPP

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <vantok/vantok.h>

namespace vantok::test {

struct LoadedLibrary {
    CipherProc Encrypt;
    CipherProc Decrypt;

    // Loaded once per test program and kept loaded until it exits.
    static const LoadedLibrary& Get() {
        static const LoadedLibrary library;
        return library;
    }

private:
    LoadedLibrary() {
        handle_ = dlopen(VANTOK_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) throw std::runtime_error(dlerror());
        Encrypt = Lookup("Encrypt");
        Decrypt = Lookup("Decrypt");
    }

    CipherProc Lookup(const char* name) const {
        void* symbol = dlsym(handle_, name);
        if (symbol == nullptr) throw std::runtime_error(std::string("no export ") + name);
        return reinterpret_cast<CipherProc>(symbol);
    }

    void* handle_;
};

}  // namespace vantok::test

#endif  // VANTOK_TESTS_LOADED_LIBRARY_HPP
