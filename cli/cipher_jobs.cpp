/*
 * Spreads one batch of records over the caller's thread and jobs - 1 helper threads, each holding
 * a cipher of its own. Cut splits the records into contiguous parts and makes the suspect indices
 * relative to each part. Each hands a task to the helpers by bumping a round number under the
 * mutex, runs part 0 itself and waits for the rest. The batch methods then append the other parts'
 * output after part 0's. EncryptChecked reuses the parts of the last Cut, so it must follow
 * CheckForEncrypt on the same batch.
 */
#include "cipher_jobs.hpp"

#include <algorithm>

namespace {

// The fewest records a part is given: fewer are converted by one thread
// sooner than handed to others.
constexpr std::size_t FewestPerPart = 128;

}  // namespace

CipherJobs::~CipherJobs() {
    {
        std::lock_guard lock(mutex_);
        // closing_ is set under the mutex so that no helper can test its wait condition between
        // the store and the notify and miss the wakeup.
        closing_ = true;
    }
    start_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void CipherJobs::UseJobs(std::size_t jobs, const std::function<std::unique_ptr<Cipher>()>& make) {
    // The ciphers exist before any thread starts, since Helper(i) uses others_[i - 1].
    for (std::size_t i = 1; i < jobs; ++i) others_.push_back(make());
    parts_.resize(jobs);
    for (std::size_t i = 1; i < jobs; ++i) threads_.emplace_back(&CipherJobs::Helper, this, i);
}

std::size_t CipherJobs::Cut(std::size_t count, std::span<const std::size_t> suspects) {
    // For example, 1000 records with 3 helpers give 1000 / 128 = 7, clamped to 4 parts, cut at
    // 250, 500 and 750, while 200 records give 1 part. The suspects must be ascending for the
    // single pass below.
    const std::size_t parts = std::clamp<std::size_t>(count / FewestPerPart, 1, others_.size() + 1);
    auto suspect = suspects.begin();
    for (std::size_t p = 0; p < parts; ++p) {
        Part& part = parts_[p];
        part.begin = count * p / parts;
        part.end = count * (p + 1) / parts;
        part.suspects.clear();
        for (; suspect != suspects.end() && *suspect < part.end; ++suspect) {
            part.suspects.push_back(*suspect - part.begin);
        }
    }
    used_ = parts;
    return parts;
}

void CipherJobs::Each(std::size_t parts, const std::function<void(std::size_t, Cipher&)>& task) {
    if (parts == 1) return task(0, main_);
    {
        std::lock_guard lock(mutex_);
        task_ = &task;
        helpersUsed_ = parts - 1;
        pending_ = parts - 1;
        error_ = nullptr;
        // Every helper wakes for a new round; those with an index above helpersUsed_ only note the
        // round and wait again.
        ++round_;
    }
    start_.notify_all();
    std::exception_ptr own;
    // Part 0's exception is held until every helper is done, because the helpers still use task
    // and parts_. If both fail, part 0's exception is the one thrown.
    try {
        task(0, main_);
    } catch (...) {
        own = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    if (own) std::rethrow_exception(own);
    if (error_) std::rethrow_exception(error_);
}

void CipherJobs::Helper(std::size_t index) {
    std::size_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return closing_ || round_ != seen; });
        if (closing_) return;
        seen = round_;
        if (index > helpersUsed_) continue;
        const auto& task = *task_;
        // The lock is released while converting so that the parts run side by side; only the first
        // helper error is kept.
        lock.unlock();
        std::exception_ptr error;
        try {
            task(index, *others_[index - 1]);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) error_ = error;
        // The last helper to finish wakes Each.
        if (--pending_ == 0) done_.notify_one();
    }
}

void CipherJobs::RunBatch(std::span<const std::string_view> records, Cipher::BatchResults& results,
                          std::span<const std::size_t> suspects) {
    if (others_.empty()) return main_.RunBatch(records, results, suspects);
    const std::size_t parts = Cut(records.size(), suspects);
    if (parts == 1) return main_.RunBatch(records, results, suspects);
    // Part 0's results are made in place; the others' are added after them.
    Each(parts, [&](std::size_t p, Cipher& cipher) {
        Part& part = parts_[p];
        const auto own = records.subspan(part.begin, part.end - part.begin);
        cipher.RunBatch(own, p == 0 ? results : part.results, part.suspects);
    });
    for (std::size_t p = 1; p < parts; ++p) {
        const Part& part = parts_[p];
        const std::size_t base = results.bytes.size();
        results.bytes.append(part.results.bytes);
        // Each part's offsets are moved by base, the number of bytes before it, and its first
        // offset is left out. For example, with 40 bytes from part 0 and part 1's offsets 0, 5 and
        // 12, the results gain 45 and 52.
        for (std::size_t k = 1; k < part.results.offsets.size(); ++k) {
            results.offsets.push_back(base + part.results.offsets[k]);
        }
        // Failure indices are relative to their part and become batch indices here.
        for (const auto& [i, failure] : part.results.failures) results.failures.emplace_back(part.begin + i, failure);
    }
}

void CipherJobs::CheckForEncrypt(std::span<const std::string_view> records, std::span<const std::size_t> suspects,
                                 std::vector<std::size_t>& sizes, Failures& failures) {
    if (others_.empty()) return main_.CheckForEncrypt(records, suspects, sizes, failures);
    const std::size_t parts = Cut(records.size(), suspects);
    if (parts == 1) return main_.CheckForEncrypt(records, suspects, sizes, failures);
    Each(parts, [&](std::size_t p, Cipher& cipher) {
        Part& part = parts_[p];
        const auto own = records.subspan(part.begin, part.end - part.begin);
        cipher.CheckForEncrypt(own, part.suspects, p == 0 ? sizes : part.sizes, p == 0 ? failures : part.failures);
    });
    for (std::size_t p = 1; p < parts; ++p) {
        const Part& part = parts_[p];
        sizes.insert(sizes.end(), part.sizes.begin(), part.sizes.end());
        for (const auto& [i, failure] : part.failures) failures.emplace_back(part.begin + i, failure);
    }
}

void CipherJobs::EncryptChecked(std::span<char* const> places) {
    // used_ is the part count of the last Cut, so places must list, in order, the records that
    // CheckForEncrypt last checked.
    if (others_.empty() || used_ == 1) return main_.EncryptChecked(places);
    Each(used_, [&](std::size_t p, Cipher& cipher) {
        const Part& part = parts_[p];
        cipher.EncryptChecked(places.subspan(part.begin, part.end - part.begin));
    });
}
