// The AVX-512 intrinsics for the charset's vector passes, which this folder's
// compile_flags.txt lets the compiler use.
#ifndef CHARSET_ARCH_AVX512_INTRINSICS_HPP
#define CHARSET_ARCH_AVX512_INTRINSICS_HPP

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

#endif  // CHARSET_ARCH_AVX512_INTRINSICS_HPP
