// <immintrin.h> for the AVX-512 files. GCC 12's AVX-512 headers make their
// "undefined" vectors by initialising a variable from itself, which its own
// uninitialised-value warnings then report inside the headers at every use
// (GCC bug 105593); those warnings are silenced for the header alone.
#ifndef VANTOK_ARCH_AVX512_INTRINSICS_HPP
#define VANTOK_ARCH_AVX512_INTRINSICS_HPP

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#endif  // VANTOK_ARCH_AVX512_INTRINSICS_HPP
