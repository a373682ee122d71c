// Encrypt and Decrypt of libVantok.so against the plain implementation, on
// texts of 16 B, 72 B, 4 KiB and 1 MiB. Bytes per second count plain-text
// bytes in both directions.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vantok/vantok.h>

#include "plain_vantok.hpp"

namespace {

constexpr std::int32_t Key = 37;

std::string PlainText(std::size_t length) {
    std::mt19937 rng(static_cast<unsigned>(length));
    std::uniform_int_distribution<int> byte(1, 255);
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(byte(rng));
    return text;
}

void LibraryEncrypt(benchmark::State& state) {
    const std::string text = PlainText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Encrypt(text.c_str(), Key));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void LibraryDecrypt(benchmark::State& state) {
    const std::string cipher = Encrypt(PlainText(static_cast<std::size_t>(state.range(0))).c_str(), Key);
    for (auto _ : state) benchmark::DoNotOptimize(Decrypt(cipher.c_str(), Key));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void PlainEncrypt(benchmark::State& state) {
    const std::string text = PlainText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(plain::Encrypt(text, Key));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void PlainDecrypt(benchmark::State& state) {
    const std::string cipher = plain::Encrypt(PlainText(static_cast<std::size_t>(state.range(0))), Key);
    for (auto _ : state) benchmark::DoNotOptimize(plain::Decrypt(cipher, Key));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (long size : {16L, 72L, 4L << 10, 1L << 20}) b->Arg(size);
}

BENCHMARK(LibraryEncrypt)->Apply(Sizes);
BENCHMARK(PlainEncrypt)->Apply(Sizes);
BENCHMARK(LibraryDecrypt)->Apply(Sizes);
BENCHMARK(PlainDecrypt)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
