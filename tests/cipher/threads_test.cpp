// Several threads calling both exports at once: each result lives in its own
// thread's storage, so no call disturbs another thread's result.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "loaded_library.hpp"
#include "test_bytes.hpp"

namespace vantok::test {
namespace {

struct Case {
    std::string text;
    std::int32_t key;
    std::string cipher;  // worked out before the threads start
};

TEST(Threads, ConcurrentCallsEachGetTheirOwnResult) {
    const auto& lib = LoadedLibrary::Get();
    std::mt19937 rng(23);
    std::uniform_int_distribution<std::size_t> length(0, 2000);
    std::vector<Case> cases;
    for (int i = 0; i < 64; ++i) {
        Case c{RandomBytes(rng, length(rng), 1), static_cast<std::int32_t>(rng()), {}};
        c.cipher = lib.Encrypt(c.text.c_str(), c.key);
        cases.push_back(std::move(c));
    }

    constexpr int ThreadCount = 6;
    constexpr int Rounds = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < Rounds; ++round) {
                for (std::size_t i = t; i < cases.size() + t; ++i) {
                    const Case& c = cases[i % cases.size()];
                    // Each result is copied before the thread's next call,
                    // as long as a result is sure to stay valid.
                    const std::string cipher = lib.Encrypt(c.text.c_str(), c.key);
                    if (cipher != c.cipher) ++failures;
                    const std::string plain = lib.Decrypt(cipher.c_str(), c.key);
                    if (plain != c.text) ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace vantok::test
