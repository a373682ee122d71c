// What the library's DllMain calls to give the result storage back.
#ifndef VANTOK_THREAD_RELEASE_HPP
#define VANTOK_THREAD_RELEASE_HPP

namespace vantok {

// Frees the calling thread's result storage, if it has any; on
// DLL_THREAD_DETACH, which runs on the ending thread.
void ReleaseThisThreadsResults();

// Frees every thread's result storage and the TLS slot; on
// DLL_PROCESS_DETACH from FreeLibrary, when no thread can call the library
// any more.
void ReleaseEveryThreadsResults();

}  // namespace vantok

#endif  // VANTOK_THREAD_RELEASE_HPP
