// Which kernel paths a processor can run, worked out from the features it
// reports. Pure functions of a feature set, so that the choice for any
// processor can be checked on whichever one runs the tests.
#ifndef VANTOK_CORE_PATH_CHOICE_HPP
#define VANTOK_CORE_PATH_CHOICE_HPP

#include <array>
#include <cstdint>

namespace vantok {

// A set of processor features, each one a bit, present only when the
// operating system also saves the registers it uses. They are x86's: other
// processors report none.
using CpuFeatures = std::uint32_t;

namespace feature {
inline constexpr CpuFeatures Avx2 = 1u << 0;
inline constexpr CpuFeatures Avx512F = 1u << 1;
inline constexpr CpuFeatures Avx512Bw = 1u << 2;
inline constexpr CpuFeatures Avx512Vl = 1u << 3;
inline constexpr CpuFeatures Avx512Vbmi = 1u << 4;
inline constexpr CpuFeatures Avx512Vbmi2 = 1u << 5;
}  // namespace feature

// Each feature's name as the compiler's __builtin_cpu_supports spells it
// (/proc/cpuinfo writes some with an underscore: avx512_vbmi2), in the
// order of their bits.
inline constexpr std::array<const char*, 6> FeatureNames = {"avx2",       "avx512f",    "avx512bw",
                                                            "avx512vl",   "avx512vbmi", "avx512vbmi2"};

// Whether the build targets x86, the only processors with vector kernels:
// elsewhere the build has the scalar set alone (the CMake function of
// cmake/InstructionSets.cmake and setup.py compile a set's folder only for
// the processors its processors.txt names) and no x86 instruction in its
// other code.
#if defined(__x86_64__) || defined(__i386__)
#define VANTOK_TARGET_X86 1
#else
#define VANTOK_TARGET_X86 0
#endif

// Every instruction set the core and the charset have kernels for, slowest
// first, one line each: its Path, its folder under cipher/src/arch/ and
// charset/arch/ (which is also the namespace of its kernels, and the name
// users give it), and the processor features the compile flags of those
// folders (their compile_flags.txt) need. -mavx512f lets the compiler use
// AVX2 as well, so the AVX-512 path needs it too. The SSSE3, SSE4, POPCNT,
// BMI and BMI2 instructions that the flags also allow come with AVX2 on
// every processor that has it. Adding an instruction set is its folders and
// a line here.
#if VANTOK_TARGET_X86
#define VANTOK_INSTRUCTION_SETS(SET)         \
    SET(Scalar, scalar, 0)                   \
    SET(Avx2, avx2, feature::Avx2)           \
    SET(Avx512, avx512,                      \
        feature::Avx2 | feature::Avx512F |   \
            feature::Avx512Bw | feature::Avx512Vl | feature::Avx512Vbmi | \
            feature::Avx512Vbmi2)
#else
#define VANTOK_INSTRUCTION_SETS(SET) SET(Scalar, scalar, 0)
#endif

#define VANTOK_PATH_NAME(path, folder, features) path,
enum class Path { VANTOK_INSTRUCTION_SETS(VANTOK_PATH_NAME) };
#undef VANTOK_PATH_NAME

// Slowest first.
#define VANTOK_PATH_ENTRY(path, folder, features) Path::path,
inline constexpr std::array AllPaths = {VANTOK_INSTRUCTION_SETS(VANTOK_PATH_ENTRY)};
#undef VANTOK_PATH_ENTRY

// The features a path's kernels are compiled for.
constexpr CpuFeatures FeaturesNeededBy(Path path) {
    switch (path) {
#define VANTOK_PATH_FEATURES(path, folder, features) \
    case Path::path:                                 \
        return features;
        VANTOK_INSTRUCTION_SETS(VANTOK_PATH_FEATURES)
#undef VANTOK_PATH_FEATURES
    }
    return ~CpuFeatures{0};
}

// The path's name: its folder's, "scalar", "avx2" or "avx512".
constexpr const char* PathName(Path path) {
    switch (path) {
#define VANTOK_PATH_FOLDER(path, folder, features) \
    case Path::path:                               \
        return #folder;
        VANTOK_INSTRUCTION_SETS(VANTOK_PATH_FOLDER)
#undef VANTOK_PATH_FOLDER
    }
    return "";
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
