// How much resident memory a call adds at its peak, as the kernel counts it.
#ifndef VANTOK_BENCH_PEAK_MEMORY_HPP
#define VANTOK_BENCH_PEAK_MEMORY_HPP

#include <cstddef>
#include <functional>
#include <optional>

// Resets the process's peak resident size, runs `call` on a new thread (so
// that the library's per-thread result storage starts empty and the result
// is counted), and returns how far the peak rose above the resident size
// before the call. Empty where the system does not offer these counters.
std::optional<std::size_t> PeakGrowth(const std::function<void()>& call);

#endif  // VANTOK_BENCH_PEAK_MEMORY_HPP
