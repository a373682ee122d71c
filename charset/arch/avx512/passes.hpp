// The AVX-512 passes of this folder, which its kernels.cpp puts in a table;
// each is the function type of kernels.hpp it is named after.
#ifndef CHARSET_ARCH_AVX512_PASSES_HPP
#define CHARSET_ARCH_AVX512_PASSES_HPP

#include "kernels.hpp"

namespace charset::avx512 {

std::size_t Utf8Check(const unsigned char* s, std::size_t n);
Utf8PassDone Utf8ToTable(const std::uint32_t* encoder, const unsigned char* s, std::size_t n, unsigned char* d);
TextsDone Utf8ToTableEach(const std::uint32_t* encoder, const TextBytes* texts, std::size_t count,
                          unsigned char* d, std::size_t* ends, std::size_t base);
std::size_t PairsToUtf8(const std::uint32_t* utf8Pairs, const unsigned char* s, std::size_t n, unsigned char*& d);
TextsDone PairTextsToUtf8(const std::uint32_t* utf8Pairs, const TextBytes* texts, std::size_t count,
                          unsigned char* d, std::size_t* ends, std::size_t base);
std::size_t PairCheck(const std::uint32_t* utf8Pairs, const std::uint8_t* pairRows, const unsigned char* s,
                      std::size_t n);
std::size_t PairTextsCheck(const std::uint32_t* utf8Pairs, const std::uint8_t* pairRows, const unsigned char* s,
                           const std::size_t* offsets, std::size_t count);

}  // namespace charset::avx512

#endif  // CHARSET_ARCH_AVX512_PASSES_HPP
