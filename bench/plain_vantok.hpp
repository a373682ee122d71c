// A deliberately plain implementation of the Vantok format, written the
// obvious way with std::string, as the baseline the library is measured
// against in the same benchmark run.
#ifndef VANTOK_BENCH_PLAIN_VANTOK_HPP
#define VANTOK_BENCH_PLAIN_VANTOK_HPP

#include <cstdint>
#include <string>

namespace plain {

std::string Encrypt(const std::string& text, std::int32_t key);
std::string Decrypt(const std::string& text, std::int32_t key);

}  // namespace plain

#endif  // VANTOK_BENCH_PLAIN_VANTOK_HPP
