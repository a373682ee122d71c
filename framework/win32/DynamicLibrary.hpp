// Loading a library by file name, looking a function up by name and
// releasing the library, on LoadLibraryA, GetProcAddress and FreeLibrary.
//
// A Windows library reports a failure as a structured exception, which a
// C++ caller built with GCC cannot catch. A function looked up here is
// returned behind a guard that turns such a failure into the framework's
// Exception, thrown where the function was called:
//  - a noncontinuable exception of a customer code of error severity
//    (0xE0000000 set) with one parameter, the address of a terminated
//    message, as Exception(message);
//  - STATUS_NO_MEMORY as Exception("Out of memory").
// Any other structured exception passes on as it is. The guard leaves the
// arguments, the result and the calling convention alone; guarded functions
// are called on the thread that runs the window, one call at a time.
#ifndef FRAMEWORK_DYNAMICLIBRARY_HPP
#define FRAMEWORK_DYNAMICLIBRARY_HPP

#include <string>

#include "WindowHandles.hpp"

// Loads the library `fileName` (LoadLibraryA: a name without a folder is
// searched for in the program's folder first). Returns null on failure.
HMODULE LoadLibrary(const std::string& fileName);

// The function `name` in `module`, behind the guard; null when there is none.
void* GetProcAddress(HMODULE module, const char* name);

// Releases a library LoadLibrary loaded. A null module is ignored.
bool FreeLibrary(HMODULE module);

// Why the last LoadLibrary, GetProcAddress or FreeLibrary call on this thread
// failed, as the system puts it.
std::string LastLoaderError();

#endif  // FRAMEWORK_DYNAMICLIBRARY_HPP
