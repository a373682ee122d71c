// A program that unloads the library while threads that called it are
// ending. In each round it loads the library, starts threads that each call
// Encrypt once and return, waits until every thread is in its thread-exit
// handlers, calls dlclose and then joins the threads. No clean-up of the
// library's may then run in code that dlclose has unmapped: the program
// must not crash, and every result must be right. After the last round,
// with every thread joined, the library must have been unloaded.
//
// The program replaces the global operator new[] and delete[], as a
// program with its own allocator may: in a thread that has begun to end,
// delete[] waits until the main thread's dlclose has returned before it
// frees. A library clean-up
// that frees memory while the thread ends is then certain to be still
// running after the unload, where it would otherwise be caught there only
// now and then, when the thread is preempted at that point.
//
//   unload_while_threads_end LIBRARY_FILE ROUNDS
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using CipherProc = const char* (*)(const char* text, int key);

constexpr int ThreadsPerRound = 2;

CipherProc encryptText;
pthread_key_t endingKey;
std::atomic<int> ending;
std::atomic<bool> unloaded;
std::atomic<int> failures;
thread_local bool threadEnding = false;

// A thread-exit handler of the program's own, created before the library
// is first loaded.
void AtThreadExit(void*) {
    threadEnding = true;
    ++ending;
}

void CallOnceAndEnd() {
    pthread_setspecific(endingKey, &endingKey);
    if (std::strcmp(encryptText("Hello, world", 37), "SLbnft5SUxrFrg9/") != 0) {
        std::fprintf(stderr, "FAIL: Encrypt gave another cipher text\n");
        ++failures;
    }
}

bool RunRound(const char* file) {
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "FAIL: %s\n", dlerror());
        return false;
    }
    encryptText = reinterpret_cast<CipherProc>(dlsym(library, "Encrypt"));
    if (encryptText == nullptr) return false;
    ending = 0;
    unloaded = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < ThreadsPerRound; ++i) threads.emplace_back(CallOnceAndEnd);
    while (ending < ThreadsPerRound) std::this_thread::yield();
    dlclose(library);
    unloaded = true;
    for (std::thread& thread : threads) thread.join();
    return true;
}

bool IsLoaded(const char* file) {
    void* library = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return false;
    dlclose(library);
    return true;
}

}  // namespace

// Arrays are allocated as single objects, so that the pair below matches.
void* operator new[](std::size_t size) { return ::operator new(size); }

// Frees only once the round's dlclose has returned when called in a thread
// that is ending.
void operator delete[](void* block) noexcept {
    while (threadEnding && !unloaded) std::this_thread::yield();
    ::operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept { operator delete[](block); }

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: unload_while_threads_end LIBRARY_FILE ROUNDS\n");
        return 2;
    }
    if (pthread_key_create(&endingKey, AtThreadExit) != 0) return 2;
    const int rounds = std::atoi(argv[2]);
    for (int round = 0; round < rounds; ++round) {
        if (!RunRound(argv[1])) return 1;
    }
    // The last round's threads have ended: an unload held back while they
    // ran is done by now, or at the next dlclose (IsLoaded's own).
    if (IsLoaded(argv[1]) && IsLoaded(argv[1])) {
        std::fprintf(stderr, "FAIL: the library stayed loaded after every caller had ended\n");
        ++failures;
    }
    std::printf("%d rounds, %s\n", rounds, failures != 0 ? "failed" : "passed");
    return failures != 0;
}
