#include "kernels.hpp"

namespace charset::scalar {

// No vector pass: the loops do all the work.
const CharsetKernels kernels = {"scalar", nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace charset::scalar
