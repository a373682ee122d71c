// Runs a batch's cipher on several threads while the calling thread is
// still reading the batch's texts and making its result objects, which only
// the thread holding the GIL may do.
//
// The texts are cut into chunks of ChunkTexts. The reading thread calls
// TextReady() after each text whose input and result buffer are in place;
// each full chunk is then handed to the threads, which cipher chunks in
// any order, each chunk into its own texts' result buffers, so the results
// are those of one thread. A thread is started for each chunk handed over
// while more are still to come, up to jobs - 1 threads; a batch of one
// chunk runs on the calling thread alone. Finish() has the calling thread
// cipher the chunks left and waits for the others; leaving the scope
// without Finish() (an error met while reading) stops the threads after
// their current chunk and waits for them, so that no thread writes into a
// result object once it is freed.
#ifndef VANTOK_PYTHON_BATCH_THREADS_HPP
#define VANTOK_PYTHON_BATCH_THREADS_HPP

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantok::python {

// The processors this process may run on, as os.sched_getaffinity(0) counts
// them; the hardware's count when the system does not say.
inline std::size_t UsableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<std::size_t>(CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

class BatchThreads {
public:
    // Enough texts to fill the core's vector lanes many times over and to
    // make a thread's start negligible; few enough that threads start while
    // the texts are still being read.
    static constexpr std::size_t ChunkTexts = 2048;

    // Ciphers texts [begin, end). Called by any of the threads, never twice
    // for one text; must not throw.
    using Work = std::function<void(std::size_t begin, std::size_t end)>;

    BatchThreads(std::size_t texts, std::size_t jobs, Work work)
        : texts_(texts), chunks_((texts + ChunkTexts - 1) / ChunkTexts), jobs_(jobs), work_(std::move(work)) {}

    BatchThreads(const BatchThreads&) = delete;
    BatchThreads& operator=(const BatchThreads&) = delete;

    ~BatchThreads() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        chunkReady_.notify_all();
        Join();
    }

    // The next text, in order, may now be ciphered.
    void TextReady() {
        ++read_;
        if (read_ % ChunkTexts != 0 && read_ != texts_) return;
        {
            const std::lock_guard lock(mutex_);
            ++readyChunks_;
        }
        chunkReady_.notify_all();
        if (readyChunks_ < chunks_ && threads_.size() + 1 < jobs_) Start();
    }

    // Ciphers the chunks no thread has taken, then waits for the threads.
    // Called once every text is ready, best without the GIL.
    void Finish() {
        RunChunks();
        Join();
    }

private:
    // A thread's stack: the cipher needs a few kilobytes of it, and a
    // smaller stack than the system's default leaves a process under an
    // address space cap room for the results.
    static constexpr std::size_t StackBytes = 256 * 1024;

    void Start() {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) return;
        pthread_t thread;
        const bool started = pthread_attr_setstacksize(&attributes, StackBytes) == 0 &&
                             pthread_create(&thread, &attributes, &BatchThreads::RunThread, this) == 0;
        pthread_attr_destroy(&attributes);
        // A thread the system cannot make leaves its chunks to the others.
        if (started) {
            threads_.push_back(thread);
        } else {
            jobs_ = threads_.size() + 1;
        }
    }

    static void* RunThread(void* self) {
        static_cast<BatchThreads*>(self)->RunChunks();
        return nullptr;
    }

    // Takes chunks in order, waiting for each one to be ready, until none
    // is left or the batch stops.
    void RunChunks() noexcept {
        for (;;) {
            const std::size_t chunk = nextChunk_.fetch_add(1);
            if (chunk >= chunks_) return;
            {
                std::unique_lock lock(mutex_);
                chunkReady_.wait(lock, [&] { return stopping_ || readyChunks_ > chunk; });
                if (stopping_) return;
            }
            work_(chunk * ChunkTexts, std::min(texts_, (chunk + 1) * ChunkTexts));
        }
    }

    void Join() {
        for (pthread_t thread : threads_) pthread_join(thread, nullptr);
        threads_.clear();
    }

    const std::size_t texts_;
    const std::size_t chunks_;
    std::size_t jobs_;
    const Work work_;
    std::size_t read_ = 0;  // texts ready, known to the reading thread alone
    std::vector<pthread_t> threads_;
    std::atomic<std::size_t> nextChunk_{0};
    std::mutex mutex_;
    std::condition_variable chunkReady_;
    std::size_t readyChunks_ = 0;  // guarded by mutex_, as is stopping_
    bool stopping_ = false;
};

}  // namespace vantok::python

#endif  // VANTOK_PYTHON_BATCH_THREADS_HPP
