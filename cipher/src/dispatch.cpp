#include "dispatch.hpp"

#include <atomic>

namespace vantok {
namespace detail {

// Constant-initialised, so no guard is checked on the way to it.
constinit std::atomic<const Kernels*> activeKernels{nullptr};

const Kernels& ChooseKernels() {
    // Threads that race here choose the same table; UsePath may have set
    // one meanwhile, which then stays.
    const Kernels* expected = nullptr;
    activeKernels.compare_exchange_strong(expected, &KernelsOf(FastestPath()),
                                          std::memory_order_relaxed);
    return *activeKernels.load(std::memory_order_relaxed);
}

}  // namespace detail

CpuFeatures ProcessorFeatures() {
#if VANTOK_TARGET_X86
    // The compiler's runtime reads the processor's feature flags and checks
    // that the operating system saves the wider registers.
    __builtin_cpu_init();
    const auto bit = [](bool present, CpuFeatures feature) { return present ? feature : 0; };
    return bit(__builtin_cpu_supports("avx2"), feature::Avx2) |
           bit(__builtin_cpu_supports("avx512f"), feature::Avx512F) |
           bit(__builtin_cpu_supports("avx512bw"), feature::Avx512Bw) |
           bit(__builtin_cpu_supports("avx512vl"), feature::Avx512Vl) |
           bit(__builtin_cpu_supports("avx512vbmi"), feature::Avx512Vbmi) |
           bit(__builtin_cpu_supports("avx512vbmi2"), feature::Avx512Vbmi2);
#else
    return 0;
#endif
}

bool IsSupported(Path path) {
    return CanRun(path, ProcessorFeatures());
}

Path FastestPath() {
    return FastestPathFor(ProcessorFeatures());
}

const Kernels& KernelsOf(Path path) {
    switch (path) {
#define VANTOK_KERNELS_OF(path, folder, features) \
    case Path::path:                              \
        return folder::kernels;
        VANTOK_INSTRUCTION_SETS(VANTOK_KERNELS_OF)
#undef VANTOK_KERNELS_OF
    }
    return scalar::kernels;
}

Path ActivePath() {
    const Kernels* active = &ActiveKernels();
    for (const Path path : AllPaths) {
        if (&KernelsOf(path) == active) return path;
    }
    return Path::Scalar;
}

bool UsePath(Path path) {
    if (!IsSupported(path)) return false;
    detail::activeKernels.store(&KernelsOf(path), std::memory_order_relaxed);
    return true;
}

}  // namespace vantok
