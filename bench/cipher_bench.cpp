// Encrypt and Decrypt of libVantok.so against the plain implementation, on
// texts of 16 B, 72 B, 4 KiB, 1 MiB and 64 MiB, beside two limits: the bare
// key-register chain that every enciphered byte waits on, and memcpy. Bytes
// per second count plain-text bytes in both directions.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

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

// The serial chain alone: each byte XORed with the register's high byte,
// then the register stepped with that byte. Nothing that enciphers can run
// faster than this loop.
void BareChain(benchmark::State& state) {
    const std::string text = PlainText(static_cast<std::size_t>(state.range(0)));
    std::vector<unsigned char> out(text.size());
    for (auto _ : state) {
        unsigned k = Key;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned c = (static_cast<unsigned char>(text[i]) ^ (k >> 8)) & 0xff;
            out[i] = static_cast<unsigned char>(c);
            k = (k * 0x0691 + 0x0813 + c * 0x0691) & 0xffff;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Memcpy(benchmark::State& state) {
    const std::string text = PlainText(static_cast<std::size_t>(state.range(0)));
    std::vector<char> out(text.size());
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (long size : {16L, 72L, 4L << 10, 1L << 20, 64L << 20}) b->Arg(size);
}

BENCHMARK(LibraryEncrypt)->Apply(Sizes);
BENCHMARK(PlainEncrypt)->Apply(Sizes);
BENCHMARK(LibraryDecrypt)->Apply(Sizes);
BENCHMARK(PlainDecrypt)->Apply(Sizes);
BENCHMARK(BareChain)->Apply(Sizes);
BENCHMARK(Memcpy)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
