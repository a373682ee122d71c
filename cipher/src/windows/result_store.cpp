// The result storage on Windows: each thread's buffers hang from a TLS slot,
// and the library's DllMain gives them back (thread_release.hpp), since
// Windows tells a DLL of every thread that ends and of its own unloading.
// A call made after its thread's DLL_THREAD_DETACH (from another DLL's
// detach code) sets up storage again, which the unload then frees.
#include "../result_store.hpp"

#include <windows.h>

#include <atomic>
#include <memory>
#include <new>

#include "../result_buffers.hpp"
#include "thread_release.hpp"

namespace vantok {
namespace {

// One thread's buffers, and its links in the list of every thread's
// storage, so that unloading the library gives all of it back.
struct ThreadResults {
    ResultBuffers buffers;
    ThreadResults* previous = nullptr;
    ThreadResults* next = nullptr;
};

// The lock is taken only when a thread first calls, when it ends and at
// unload, never on a call's own path. The TLS slot is allocated under the
// lock at the first call of any thread; a thread that reads it unlocked and
// finds none yet takes the lock and looks again.
struct Registry {
    SRWLOCK lock = SRWLOCK_INIT;
    ThreadResults* first = nullptr;
    std::atomic<DWORD> slot{TLS_OUT_OF_INDEXES};
};

Registry registry;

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

ThreadResults* Current() {
    const DWORD slot = registry.slot.load(std::memory_order_relaxed);
    return slot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<ThreadResults*>(TlsGetValue(slot));
}

// Throws std::bad_alloc when no TLS slot can be had: without one, this
// thread's storage could not be found again by its next call.
ThreadResults* SetUpThisThread() {
    auto results = std::make_unique<ThreadResults>();
    AcquireSRWLockExclusive(&registry.lock);
    DWORD slot = registry.slot.load(std::memory_order_relaxed);
    if (slot == TLS_OUT_OF_INDEXES) {
        slot = TlsAlloc();
        registry.slot.store(slot, std::memory_order_relaxed);
    }
    const bool stored = slot != TLS_OUT_OF_INDEXES && TlsSetValue(slot, results.get());
    if (stored) Link(results.get());
    ReleaseSRWLockExclusive(&registry.lock);
    if (!stored) throw std::bad_alloc();
    return results.release();
}

}  // namespace

void ReleaseThisThreadsResults() {
    ThreadResults* results = Current();
    if (results == nullptr) return;
    AcquireSRWLockExclusive(&registry.lock);
    Unlink(results);
    TlsSetValue(registry.slot.load(std::memory_order_relaxed), nullptr);
    ReleaseSRWLockExclusive(&registry.lock);
    delete results;
}

void ReleaseEveryThreadsResults() {
    AcquireSRWLockExclusive(&registry.lock);
    for (ThreadResults* results = registry.first; results != nullptr;) {
        ThreadResults* next = results->next;
        delete results;
        results = next;
    }
    registry.first = nullptr;
    const DWORD slot = registry.slot.exchange(TLS_OUT_OF_INDEXES, std::memory_order_relaxed);
    if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
    ReleaseSRWLockExclusive(&registry.lock);
}

std::span<char> NextResultStorage(std::size_t size) {
    ThreadResults* results = Current();
    if (results == nullptr) [[unlikely]] results = SetUpThisThread();
    return results->buffers.Next(size);
}

std::span<char> SpareResultStorage() {
    const ThreadResults* results = Current();
    return results == nullptr ? std::span<char>{} : results->buffers.Spare();
}

bool KeepsSpareResultStorage(std::size_t size) {
    const ThreadResults* results = Current();
    return results != nullptr && results->buffers.KeepsSpare(size);
}

}  // namespace vantok
