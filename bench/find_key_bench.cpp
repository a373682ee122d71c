// Key finding: all 65536 keys on one cipher text of 64 B and of 1 KiB, on
// each instruction-set path, beside the bare cost of deciphering the same
// text under all 65536 keys in vector lanes (no scoring, no rejection), and
// the whole search of vantok find-key with the decimal reading of the key
// step added, on one text and on many lines (texts made under either
// reading of the key step). Medians of five runs.
#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <vantok/core/find_keys.hpp>

#include "dispatch.hpp"
#include "key_register.hpp"
#include "median_arguments.hpp"

namespace {

// Enciphers `plain` under `key` with the register step of `step`.
std::string Encipher(std::string_view plain, unsigned key, vantok::KeyStep step) {
    std::string cipher(plain.size(), '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const unsigned c = static_cast<unsigned char>(plain[i]) ^ (key >> 8);
        cipher[i] = static_cast<char>(c);
        key = ((key + c) * step.multiplier + step.increment) & 0xffff;
    }
    return cipher;
}

// A stored text of about `length` bytes: mixed Korean (code page 949) and
// English, enciphered with key 4242.
std::string CipherText(std::size_t length) {
    const char* words[] = {"\xb0\xed\xb0\xb4", "\xc0\xcc\xb8\xa7", "customer", "order", "2023-03-15",
                           "\xbc\xad\xbf\xef", "\xc1\xd6\xbc\xd2", "shipped", "total:", "\xb9\xf8\xc8\xa3"};
    std::mt19937 rng(1);
    std::string plain;
    while (plain.size() < length) plain += std::string(words[rng() % 10]) + ' ';
    plain.resize(length);
    return Encipher(plain, 4242, vantok::LibraryKeyStep);
}

// `count` lines as a table's column holds them: short mixed Korean (code
// page 949) and English texts of 8 to 60 bytes, whole words, enciphered
// with key 4242 under `step`.
std::vector<std::string> CipherLines(std::size_t count, vantok::KeyStep step) {
    const char* words[] = {"\xb0\xed\xb0\xb4", "\xc0\xcc\xb8\xa7", "customer", "order", "2023-03-15",
                           "\xbc\xad\xbf\xef", "\xc1\xd6\xbc\xd2", "shipped", "total:", "\xb9\xf8\xc8\xa3",
                           "\xb0\xe1\xc1\xa6", "Kim", "\xb9\xe8\xbc\xdb", "paid", "No.", "\xc8\xae\xc0\xce"};
    std::mt19937 rng(2);
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t length = 8 + rng() % 53;
        std::string plain = words[rng() % 16];
        while (plain.size() < length) plain += std::string(" ") + words[rng() % 16];
        lines.push_back(Encipher(plain, 4242, step));
    }
    return lines;
}

void RankOnPath(benchmark::State& state, vantok::Path path) {
    const std::vector<std::string> texts = {CipherText(static_cast<std::size_t>(state.range(0)))};
    vantok::KeySearchOptions options;
    options.path = path;
    for (auto _ : state) {
        const auto found = vantok::RankKeys(texts, options);
        if (found.empty() || found.front().key != 4242) state.SkipWithError("wrong key");
        benchmark::DoNotOptimize(found.data());
    }
}

// What vantok find-key runs: the library's step and the decimal reading.
void SearchBothReadings(benchmark::State& state) {
    const std::vector<std::string> texts = {CipherText(static_cast<std::size_t>(state.range(0)))};
    for (auto _ : state) benchmark::DoNotOptimize(vantok::SearchKeys(texts, {}).keys.data());
}

// vantok find-key on many lines made under one key, range(1) telling which
// reading of the key step made them: 0 the library's, 1 the decimal one;
// range(2), on how many threads keys are tried (--jobs). Real time, since
// the threads' CPU time adds up.
void SearchManyLines(benchmark::State& state) {
    const bool decimal = state.range(1) != 0;
    const std::vector<std::string> lines = CipherLines(static_cast<std::size_t>(state.range(0)),
                                                       decimal ? vantok::DecimalKeyStep : vantok::LibraryKeyStep);
    vantok::KeySearchOptions options;
    options.threads = static_cast<std::size_t>(state.range(2));
    for (auto _ : state) {
        const vantok::KeySearch search = vantok::SearchKeys(lines, options);
        const bool right = decimal ? search.decimalReading && search.decimalReading->key == 4242
                                   : !search.keys.empty() && search.keys.front().key == 4242;
        if (!right) state.SkipWithError("wrong key");
    }
}

// The bare loop: 65536 keys deciphering the text in 16-bit lanes, 32 keys
// to an AVX-512 vector, the plain bytes folded into one vector so that none
// is optimised away. Every key runs to the end of the text.
__attribute__((target("avx512f,avx512bw"))) void BareAllKeysAvx512(benchmark::State& state) {
    const std::string text = CipherText(static_cast<std::size_t>(state.range(0)));
    struct Lanes {
        alignas(64) std::uint16_t lane[32];
    };
    std::vector<Lanes> high(text.size()), add(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned c = static_cast<unsigned char>(text[i]);
        for (int l = 0; l < 32; ++l) {
            high[i].lane[l] = static_cast<std::uint16_t>(c << 8);
            add[i].lane[l] = static_cast<std::uint16_t>(c * unsigned{vantok::KeyMultiplier} + vantok::KeyIncrement);
        }
    }
    const __m512i multiplier = _mm512_set1_epi16(vantok::KeyMultiplier);
    for (auto _ : state) {
        __m512i folded = _mm512_setzero_si512();
        __m512i key = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                                       15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        for (int v = 0; v < 65536 / 32; ++v) {
            __m512i k = key;
            for (std::size_t i = 0; i < text.size(); ++i) {
                folded = _mm512_xor_si512(folded, _mm512_xor_si512(k, _mm512_load_si512(high[i].lane)));
                k = _mm512_add_epi16(_mm512_mullo_epi16(k, multiplier), _mm512_load_si512(add[i].lane));
            }
            key = _mm512_add_epi16(key, _mm512_set1_epi16(32));
        }
        benchmark::DoNotOptimize(folded);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!InitializeWithMedians(argc, argv)) return 1;

    for (vantok::Path path : vantok::AllPaths) {
        if (!vantok::IsSupported(path)) continue;
        benchmark::RegisterBenchmark((std::string("FindKey/") + vantok::KernelsOf(path).name).c_str(),
                                     RankOnPath, path)
            ->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("FindKey/with-decimal-reading", SearchBothReadings)
        ->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("FindKey/many-lines", SearchManyLines)
        ->ArgNames({"lines", "decimal", "threads"})
        ->Args({100'000, 0, 1})->Args({100'000, 1, 1})->Args({1'000'000, 0, 1})->Args({1'000'000, 1, 1})
        ->Args({1'000'000, 0, 2})
        ->UseRealTime()->Unit(benchmark::kMillisecond);
    if (vantok::IsSupported(vantok::Path::Avx512)) {
        benchmark::RegisterBenchmark("BareAllKeys/avx512", BareAllKeysAvx512)
            ->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
