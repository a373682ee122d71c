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

bool IsSupported(Path path) {
    // The compiler's runtime checks the processor's feature flags and that
    // the operating system saves the wider registers.
    __builtin_cpu_init();
    switch (path) {
        case Path::Scalar:
            return true;
        case Path::Avx2:
            return __builtin_cpu_supports("avx2");
        case Path::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    }
    return false;
}

Path FastestPath() {
    for (auto path = AllPaths.rbegin(); path != AllPaths.rend(); ++path) {
        if (IsSupported(*path)) return *path;
    }
    return Path::Scalar;
}

const Kernels& KernelsOf(Path path) {
    switch (path) {
        case Path::Avx2:
            return avx2::kernels;
        case Path::Avx512:
            return avx512::kernels;
        case Path::Scalar:
            break;
    }
    return scalar::kernels;
}

bool UsePath(Path path) {
    if (!IsSupported(path)) return false;
    detail::activeKernels.store(&KernelsOf(path), std::memory_order_relaxed);
    return true;
}

}  // namespace vantok
