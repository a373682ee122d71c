// Loading a shared library by file name, looking a function up by name and
// releasing the library, on dlopen/dlsym/dlclose.
#ifndef FRAMEWORK_DYNAMICLIBRARY_HPP
#define FRAMEWORK_DYNAMICLIBRARY_HPP

#include <string>

using HMODULE = void*;

// Loads the library `fileName`. A name without a directory is searched for
// the usual way: LD_LIBRARY_PATH and the program's run path before the
// system's library cache and folders, also when dlopen is wrapped by a
// sanitizer's interceptor. Returns null on failure.
HMODULE LoadLibrary(const std::string& fileName);

// The address of the function `name` in `module`, or null.
void* GetProcAddress(HMODULE module, const char* name);

// Releases a library LoadLibrary loaded. A null module is ignored.
bool FreeLibrary(HMODULE module);

// Why the last LoadLibrary, GetProcAddress or FreeLibrary call on this thread
// failed, as the system's loader put it.
std::string LastLoaderError();

#endif  // FRAMEWORK_DYNAMICLIBRARY_HPP
