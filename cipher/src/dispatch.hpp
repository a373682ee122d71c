// Which kernels the library runs. The fastest table the processor supports
// is chosen once, on first use; UsePath switches to another one so that the
// tests and the benchmark can run every path on any machine that has it.
// None of this is exported from the library.
#ifndef VANTOK_DISPATCH_HPP
#define VANTOK_DISPATCH_HPP

#include <atomic>

#include <vantok/core/path_in_use.hpp>

#include "kernels.hpp"

namespace vantok {

// The kernels of `path`, whether or not the processor supports them.
const Kernels& KernelsOf(Path path);

namespace detail {
// The kernels in use; null until the first call chooses them.
extern std::atomic<const Kernels*> activeKernels;
const Kernels& ChooseKernels();
}  // namespace detail

// The kernels in use. Inline, because every call into the library asks:
// one load once the first call has chosen them.
inline const Kernels& ActiveKernels() {
    const Kernels* kernels = detail::activeKernels.load(std::memory_order_relaxed);
    if (kernels == nullptr) [[unlikely]] return detail::ChooseKernels();
    return *kernels;
}

}  // namespace vantok

#endif  // VANTOK_DISPATCH_HPP
