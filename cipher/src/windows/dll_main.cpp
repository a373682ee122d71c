// The library's entry point on Windows: gives back a thread's result
// storage when the thread ends, and every thread's when the library is
// unloaded with FreeLibrary. At process exit (reserved not null) it leaves
// everything as it is: the other threads have been stopped wherever they
// were, possibly holding the storage's lock, and the process's end gives
// the memory back.
#include <windows.h>

#include "thread_release.hpp"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_THREAD_DETACH:
        vantok::ReleaseThisThreadsResults();
        break;
    case DLL_PROCESS_DETACH:
        if (reserved == nullptr) vantok::ReleaseEveryThreadsResults();
        break;
    default:
        break;
    }
    return TRUE;
}
