// Which kernel paths a processor can run, worked out from the features it
// reports. Pure functions of a feature set, so that the choice for any
// processor can be checked on whichever one runs the tests.
#ifndef VANTOK_CORE_PATH_CHOICE_HPP
#define VANTOK_CORE_PATH_CHOICE_HPP

#include <array>
#include <cstdint>

namespace vantok {

enum class Path { Scalar, Avx2, Avx512 };

// Slowest first.
inline constexpr std::array AllPaths = {Path::Scalar, Path::Avx2, Path::Avx512};

// A set of processor features, each one a bit, present only when the
// operating system also saves the registers it uses.
using CpuFeatures = std::uint32_t;

namespace feature {
inline constexpr CpuFeatures Avx2 = 1u << 0;
inline constexpr CpuFeatures Avx512F = 1u << 1;
inline constexpr CpuFeatures Avx512Bw = 1u << 2;
inline constexpr CpuFeatures Avx512Vl = 1u << 3;
inline constexpr CpuFeatures Avx512Vbmi = 1u << 4;
}  // namespace feature

// The features a path's kernels are compiled for (their flags in
// cipher/instruction_set_flags.txt). -mavx512f lets the compiler use AVX2 as well, so
// the AVX-512 path needs it too. The SSE4 and POPCNT instructions that
// -mavx2 also allows come with AVX2 on every processor that has it.
constexpr CpuFeatures FeaturesNeededBy(Path path) {
    switch (path) {
        case Path::Scalar:
            return 0;
        case Path::Avx2:
            return feature::Avx2;
        case Path::Avx512:
            return feature::Avx2 | feature::Avx512F | feature::Avx512Bw | feature::Avx512Vl |
                   feature::Avx512Vbmi;
    }
    return ~CpuFeatures{0};
}

constexpr bool CanRun(Path path, CpuFeatures available) {
    return (FeaturesNeededBy(path) & ~available) == 0;
}

// The fastest path a processor with `available` features can run.
constexpr Path FastestPathFor(CpuFeatures available) {
    for (auto path = AllPaths.rbegin(); path != AllPaths.rend(); ++path) {
        if (CanRun(*path, available)) return *path;
    }
    return Path::Scalar;
}

}  // namespace vantok

#endif  // VANTOK_CORE_PATH_CHOICE_HPP
