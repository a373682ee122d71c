// The batch calls' timed loops, for batch_bench's million texts and
// cipher_bench's 4096 texts of a size alike: the output buffers are made
// once, before the loop, and written again by every call, as a caller
// converting rows in blocks would. Bytes are counted by the caller.
#ifndef VANTOK_BENCH_BATCH_LOOPS_HPP
#define VANTOK_BENCH_BATCH_LOOPS_HPP

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vantok/core/batch_cipher.hpp>

inline void TimeEncryptBatch(benchmark::State& state, const std::vector<std::string_view>& texts,
                             std::uint16_t key) {
    std::string out(vantok::EncryptedBatchSize(texts), '\0');
    std::vector<std::size_t> offsets(texts.size() + 1);
    for (auto _ : state) {
        vantok::EncryptBatch(texts, key, out, offsets);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

inline void TimeDecryptBatch(benchmark::State& state, const std::vector<std::string_view>& texts,
                             std::uint16_t key) {
    std::string out(vantok::DecryptedBatchSize(texts), '\0');
    std::vector<std::size_t> offsets(texts.size() + 1);
    std::vector<std::uint8_t> malformed(texts.size());
    for (auto _ : state) {
        vantok::DecryptBatch(texts, key, out, offsets, malformed);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

#endif  // VANTOK_BENCH_BATCH_LOOPS_HPP
