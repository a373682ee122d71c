// The conversion of a batch of records on several threads: the batch is cut
// into as many runs of neighbouring records as there are jobs, each run
// converted by a cipher of its own, and the results put together in record
// order. Each record's result is what the one cipher gives it alone, so the
// results, the failures and their order are those of one job. Reading the
// input, the messages and writing stay with the caller's thread: one job's
// order, strictness and flushing before a read that may wait hold as they
// are.
#ifndef VANTOK_CLI_CIPHER_JOBS_HPP
#define VANTOK_CLI_CIPHER_JOBS_HPP

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "record_cipher.hpp"

class CipherJobs {
public:
    using Cipher = vantok::text::RecordCipher;
    using Failures = std::vector<std::pair<std::size_t, vantok::text::Failure>>;

    // One job: `cipher` converts every batch on the caller's thread.
    explicit CipherJobs(Cipher& cipher) : main_(cipher) {}
    ~CipherJobs();
    CipherJobs(const CipherJobs&) = delete;
    CipherJobs& operator=(const CipherJobs&) = delete;

    // Converts batches in `jobs` runs side by side: `cipher` on the
    // caller's thread, a cipher `make` makes (alike in all) on each of
    // jobs - 1 threads of its own.
    void UseJobs(std::size_t jobs, const std::function<std::unique_ptr<Cipher>()>& make);

    bool Encrypts() const { return main_.Encrypts(); }
    std::optional<vantok::text::Failure> Run(std::string_view record, std::string& result) {
        return main_.Run(record, result);
    }
    // As RecordCipher's own.
    void RunBatch(std::span<const std::string_view> records, Cipher::BatchResults& results,
                  std::span<const std::size_t> suspects);
    void CheckForEncrypt(std::span<const std::string_view> records, std::span<const std::size_t> suspects,
                         std::vector<std::size_t>& sizes, Failures& failures);
    void EncryptChecked(std::span<char* const> places);

private:
    // A run of the batch and what its cipher made of it.
    struct Part {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::vector<std::size_t> suspects;  // from begin
        Cipher::BatchResults results;
        std::vector<std::size_t> sizes;
        Failures failures;
    };
    // Cuts `count` records into the parts, with their suspects; returns
    // how many parts there are (1 for a batch too small to share).
    std::size_t Cut(std::size_t count, std::span<const std::size_t> suspects);
    // Runs `task` for each of the first `parts` parts, part 0 on this
    // thread, and waits for all; an exception of any is thrown here.
    void Each(std::size_t parts, const std::function<void(std::size_t, Cipher&)>& task);
    void Helper(std::size_t index);

    Cipher& main_;
    std::vector<std::unique_ptr<Cipher>> others_;  // part i > 0 runs on others_[i - 1]
    std::vector<Part> parts_;
    std::size_t used_ = 1;  // the parts of the batch being converted
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    const std::function<void(std::size_t, Cipher&)>* task_ = nullptr;
    std::size_t round_ = 0;    // bumped for each task handed out
    std::size_t pending_ = 0;  // helpers still at the task
    std::size_t helpersUsed_ = 0;
    std::exception_ptr error_;
    bool closing_ = false;
};

#endif  // VANTOK_CLI_CIPHER_JOBS_HPP
