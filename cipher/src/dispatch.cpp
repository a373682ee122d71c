#include "dispatch.hpp"

#include <atomic>

namespace vantok {
namespace {

std::atomic<const Kernels*>& Active() {
    static std::atomic<const Kernels*> active{&KernelsOf(FastestPath())};
    return active;
}

}  // namespace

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

const Kernels& ActiveKernels() {
    return *Active().load(std::memory_order_relaxed);
}

bool UsePath(Path path) {
    if (!IsSupported(path)) return false;
    Active().store(&KernelsOf(path), std::memory_order_relaxed);
    return true;
}

}  // namespace vantok
