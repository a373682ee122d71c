// The benchmarks' plain texts: bytes 1 to 255 drawn from a generator seeded
// with the length, so that every program times the same text of a size.
#ifndef VANTOK_BENCH_RANDOM_TEXT_HPP
#define VANTOK_BENCH_RANDOM_TEXT_HPP

#include <cstddef>
#include <random>
#include <string>

inline std::string PlainText(std::size_t length) {
    std::mt19937 rng(static_cast<unsigned>(length));
    std::uniform_int_distribution<int> byte(1, 255);
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(byte(rng));
    return text;
}

#endif  // VANTOK_BENCH_RANDOM_TEXT_HPP
