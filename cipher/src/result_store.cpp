#include "result_store.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "result_buffers.hpp"

namespace vantok {
namespace {

// One thread's two buffers, and its links in the list of every thread's
// storage.
struct ThreadResults {
    ResultBuffers buffers;
    ThreadResults* previous = nullptr;
    ThreadResults* next = nullptr;
};

// Every thread's storage, so that unloading the library gives all of it
// back. A thread other than the main one has its storage freed by the
// destructor of a C++ thread_local object (ThreadEnd) when it ends. glibc
// counts such destructors against the library that registered them and
// holds off unmapping it, even past its dlclose, until they have run: so
// dlclose leaves the library loaded while threads that called it are alive,
// and no thread's clean-up can run in code already unmapped. A
// thread-specific key frees what a thread sets up after that destructor has
// run, in calls from its thread-exit handlers. The main thread has neither:
// its storage is freed when the library is unloaded, and at process exit
// with the process, so that calls from it never keep the library loaded.
// The lock is taken only when a thread first calls, when it ends and at
// unload, never on a call's own path.
struct Registry {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    ThreadResults* first = nullptr;
    pthread_key_t key{};
    bool keyCreated = false;
    bool unloaded = false;
    bool watchingForExit = false;
    bool processExiting = false;
};

Registry registry;

// This thread's storage, or null until its first call. A plain pointer, so
// the thread-local variable needs no constructor and no destructor.
thread_local ThreadResults* current = nullptr;

// Whether this thread's ThreadEnd has been destroyed: the thread is ending.
thread_local bool threadEndRan = false;

void Link(ThreadResults* results) {
    results->next = registry.first;
    if (registry.first != nullptr) registry.first->previous = results;
    registry.first = results;
}

void Unlink(ThreadResults* results) {
    if (results->previous != nullptr) results->previous->next = results->next;
    else registry.first = results->next;
    if (results->next != nullptr) results->next->previous = results->previous;
}

// Frees a thread's storage on the thread itself, as it ends.
void ForgetThread(void* storage) {
    auto* results = static_cast<ThreadResults*>(storage);
    pthread_mutex_lock(&registry.mutex);
    const bool ownedByThread = !registry.unloaded;  // else already freed at unload
    if (ownedByThread) Unlink(results);
    pthread_mutex_unlock(&registry.mutex);
    if (ownedByThread) delete results;
    current = nullptr;
}

// Frees this thread's storage when the thread ends; see Registry.
struct ThreadEnd {
    ThreadEnd() = default;
    ThreadEnd(const ThreadEnd&) = delete;
    ThreadEnd& operator=(const ThreadEnd&) = delete;
    ~ThreadEnd() {
        threadEndRan = true;
        if (current == nullptr) return;
        if (registry.keyCreated) pthread_setspecific(registry.key, nullptr);
        ForgetThread(current);
    }
};

// Makes this thread's ThreadEnd, once: a function-local thread_local is
// made, and its destructor registered, on the first pass only.
void FreeWhenThisThreadEnds() {
    thread_local ThreadEnd end;
}

bool IsMainThread() { return gettid() == getpid(); }

// Runs when the process exits, before any library's finaliser; see
// ReleaseEveryThread.
void NoteProcessExit() {
    pthread_mutex_lock(&registry.mutex);
    registry.processExiting = true;
    pthread_mutex_unlock(&registry.mutex);
}

ThreadResults* SetUpThisThread() {
    auto results = std::make_unique<ThreadResults>();
    pthread_mutex_lock(&registry.mutex);
    if (!registry.unloaded) {
        if (!registry.watchingForExit) registry.watchingForExit = std::atexit(NoteProcessExit) == 0;
        if (!registry.keyCreated) {
            registry.keyCreated = pthread_key_create(&registry.key, ForgetThread) == 0;
        }
        // Without a key (all the process's keys taken) or a key slot, the
        // storage still works and is given back when the library is unloaded.
        // Set up even where ThreadEnd frees the storage, for a thread whose
        // first call comes from a thread-exit handler too late for
        // ThreadEnd's destructor to run.
        if (registry.keyCreated && !IsMainThread()) pthread_setspecific(registry.key, results.get());
        Link(results.get());
    }
    pthread_mutex_unlock(&registry.mutex);
    current = results.release();
    if (!threadEndRan && !IsMainThread()) FreeWhenThisThreadEnds();
    return current;
}

// Runs when the library is unloaded with dlclose: no key destructor may
// call into the library after it is gone, and every thread's storage goes
// back to the heap, since no thread can call the library any more.
//
// It runs at process exit too, while other threads may still be calling,
// so then it leaves everything as it is and the process's end gives the
// memory back. The two are told apart by NoteProcessExit, registered with
// atexit at the first thread's set-up: at exit, exit handlers registered
// after main began run before any library's finaliser; at dlclose, a
// library's own exit handlers run after its finalisers, when the C
// runtime's last one calls __cxa_finalize. (A first call made before main,
// from another library's initialiser, registers it too early, and exit is
// then taken for an unload, as before.)
__attribute__((destructor)) void ReleaseEveryThread() {
    pthread_mutex_lock(&registry.mutex);
    if (registry.processExiting) {
        pthread_mutex_unlock(&registry.mutex);
        return;
    }
    registry.unloaded = true;
    if (registry.keyCreated) pthread_key_delete(registry.key);
    for (ThreadResults* results = registry.first; results != nullptr;) {
        ThreadResults* next = results->next;
        delete results;
        results = next;
    }
    registry.first = nullptr;
    pthread_mutex_unlock(&registry.mutex);
    current = nullptr;
}

}  // namespace

std::span<char> NextResultStorage(std::size_t size) {
    ThreadResults* results = current;
    if (results == nullptr) [[unlikely]] results = SetUpThisThread();
    return results->buffers.Next(size);
}

std::span<char> SpareResultStorage() {
    const ThreadResults* results = current;
    return results == nullptr ? std::span<char>{} : results->buffers.Spare();
}

bool KeepsSpareResultStorage(std::size_t size) {
    const ThreadResults* results = current;
    return results != nullptr && results->buffers.KeepsSpare(size);
}

}  // namespace vantok
