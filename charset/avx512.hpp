// The AVX-512 intrinsics for the charset's vector passes, and the two sets
// of processor features they are compiled for: each set's target attribute
// beside the check that chooses a pass only on a processor (and a system,
// which must save the registers) that has all of it. x86-64 only.
#ifndef CHARSET_AVX512_HPP
#define CHARSET_AVX512_HPP

// GCC 12's AVX-512 headers make their "undefined" vectors by initialising a
// variable from itself, which its own warnings then report inside the
// headers at every use (GCC bug 105593): silenced for the header alone, as
// the cipher's AVX-512 files do.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

// AVX-512 with byte permutes (VBMI) and BMI2: the UTF-8 check.
#define AVX512_VBMI_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

// Whether the processor has all of AVX512_VBMI_TARGET; asked once.
inline bool HasAvx512Vbmi() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
    }();
    return has;
}

// That and byte compress and expand (VBMI2), BMI and POPCNT: the passes
// that convert and the pair check.
#define AVX512_VBMI2_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

// Whether the processor has all of AVX512_VBMI2_TARGET; asked once.
inline bool HasAvx512Vbmi2() {
    static const bool has = HasAvx512Vbmi() && __builtin_cpu_supports("avx512vbmi2") &&
                            __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
    return has;
}

#endif  // CHARSET_AVX512_HPP
