// Encrypt and Decrypt on every instruction-set path the processor runs, and
// through libVantok.so as callers load it (dlopen, RTLD_LOCAL, the exports
// looked up by name, as the Pellum window does), against the plain implementation,
// on texts of 16 B, 72 B, 4 KiB, 1 MiB and 64 MiB; beside two limits: the bare
// key-register chain that every enciphered byte waits on, and memcpy. Bytes
// per second count plain-text bytes in both directions. Ends with a table of
// ratios and the memory a 64 MiB text takes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <vantok/core/base64.hpp>
#include <vantok/core/text_cipher.hpp>
#include <vantok/vantok.h>

#include "arch/encrypt_loop.hpp"
#include "batch_loops.hpp"
#include "dispatch.hpp"
#include "key_register.hpp"
#include "loaded_library.hpp"
#include "median_arguments.hpp"
#include "peak_memory.hpp"
#include "plain_vantok.hpp"
#include "random_text.hpp"
#include "summary_reporter.hpp"

namespace {

// libVantok.so loaded as a program loads it at run time: its per-thread
// storage then lives where a dlopen()ed library's must, which a library the
// program is linked against would not show.
using vantok::test::LoadedLibrary;

constexpr std::int32_t Key = 37;
const std::vector<std::size_t> Sizes = {16, 72, 4 << 10, 1 << 20, 64 << 20};
constexpr const char* Library = "libVantok.so";

std::size_t SizeOf(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0));
}

void CountBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The library's code with one path in use, through the functions the
// exports call.
void EncryptOnPath(benchmark::State& state, vantok::Path path) {
    vantok::UsePath(path);
    const std::string text = PlainText(SizeOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(vantok::EncryptText(text.c_str(), Key));
    CountBytes(state);
}

void DecryptOnPath(benchmark::State& state, vantok::Path path) {
    vantok::UsePath(path);
    const std::string cipher = vantok::EncryptText(PlainText(SizeOf(state)).c_str(), Key);
    for (auto _ : state) benchmark::DoNotOptimize(vantok::DecryptText(cipher.c_str(), Key));
    CountBytes(state);
}

// libVantok.so's exports, which choose their path themselves.
void LibraryEncrypt(benchmark::State& state) {
    const CipherProc encrypt = LoadedLibrary::Get().Encrypt;
    const std::string text = PlainText(SizeOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(encrypt(text.c_str(), Key));
    CountBytes(state);
}

void LibraryDecrypt(benchmark::State& state) {
    const LoadedLibrary& library = LoadedLibrary::Get();
    const std::string cipher = library.Encrypt(PlainText(SizeOf(state)).c_str(), Key);
    for (auto _ : state) benchmark::DoNotOptimize(library.Decrypt(cipher.c_str(), Key));
    CountBytes(state);
}

void PlainEncrypt(benchmark::State& state) {
    const std::string text = PlainText(SizeOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(plain::Encrypt(text, Key));
    CountBytes(state);
}

void PlainDecrypt(benchmark::State& state) {
    const std::string cipher = plain::Encrypt(PlainText(SizeOf(state)), Key);
    for (auto _ : state) benchmark::DoNotOptimize(plain::Decrypt(cipher, Key));
    CountBytes(state);
}

// The serial chain alone: each byte XORed with the register's high byte,
// then the register stepped with that byte and stored, nothing else. It is
// the library's own chain loop for the text's length (the plain step below
// one block, the five-cycle chain from one block up), so Encrypt's ratio to
// it shows exactly what encoding and the call add.
void BareChain(benchmark::State& state) {
    const std::string text = PlainText(SizeOf(state));
    const auto* plain = reinterpret_cast<const std::uint8_t*>(text.data());
    std::vector<std::uint8_t> out(text.size());
    for (auto _ : state) {
        if (text.size() < vantok::EncryptBlockBytes) {
            benchmark::DoNotOptimize(vantok::EncipherRun(plain, text.size(), Key, out.data()));
        } else {
            vantok::EncipherChain chain(Key);
            chain.Run(plain, text.size(), out.data());
            benchmark::DoNotOptimize(chain.Key());
        }
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void Memcpy(benchmark::State& state) {
    const std::string text = PlainText(SizeOf(state));
    std::vector<char> out(text.size());
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

// Many short texts in one batch call, against the same texts through the
// exports one call each. Bytes count plain text, as above.
constexpr std::size_t BatchTexts = 4096;

std::vector<std::string> PlainTexts(std::size_t length) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < BatchTexts; ++i) texts.push_back(PlainText(length + i % 7));
    return texts;
}

void CountBatchBytes(benchmark::State& state, const std::vector<std::string>& texts) {
    std::size_t bytes = 0;
    for (const std::string& text : texts) bytes += text.size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BatchEncrypt(benchmark::State& state) {
    const std::vector<std::string> texts = PlainTexts(SizeOf(state));
    TimeEncryptBatch(state, {texts.begin(), texts.end()}, Key);
    CountBatchBytes(state, texts);
}

void BatchDecrypt(benchmark::State& state) {
    const std::vector<std::string> texts = PlainTexts(SizeOf(state));
    std::vector<std::string> ciphers;
    for (const std::string& text : texts) ciphers.emplace_back(vantok::EncryptText(text.c_str(), Key));
    TimeDecryptBatch(state, {ciphers.begin(), ciphers.end()}, Key);
    CountBatchBytes(state, texts);
}

void CallPerTextEncrypt(benchmark::State& state) {
    const CipherProc encrypt = LoadedLibrary::Get().Encrypt;
    const std::vector<std::string> texts = PlainTexts(SizeOf(state));
    for (auto _ : state) {
        for (const std::string& text : texts) benchmark::DoNotOptimize(encrypt(text.c_str(), Key));
    }
    CountBatchBytes(state, texts);
}

void CallPerTextDecrypt(benchmark::State& state) {
    const LoadedLibrary& library = LoadedLibrary::Get();
    const std::vector<std::string> texts = PlainTexts(SizeOf(state));
    std::vector<std::string> ciphers;
    for (const std::string& text : texts) ciphers.emplace_back(library.Encrypt(text.c_str(), Key));
    for (auto _ : state) {
        for (const std::string& cipher : ciphers)
            benchmark::DoNotOptimize(library.Decrypt(cipher.c_str(), Key));
    }
    CountBatchBytes(state, texts);
}

void Apply(benchmark::internal::Benchmark* benchmark) {
    for (std::size_t size : Sizes) benchmark->Arg(static_cast<std::int64_t>(size));
}

// The row names of the summary: each path this processor runs, then the
// library as shipped.
std::vector<std::string> RegisterBenchmarks() {
    std::vector<std::string> rows;
    for (vantok::Path path : vantok::AllPaths) {
        if (vantok::IsSupported(path)) rows.emplace_back(vantok::KernelsOf(path).name);
    }
    rows.emplace_back(Library);

    for (vantok::Path path : vantok::AllPaths) {
        if (!vantok::IsSupported(path)) continue;
        const std::string name = vantok::KernelsOf(path).name;
        Apply(benchmark::RegisterBenchmark(("Encrypt/" + name).c_str(), EncryptOnPath, path));
        Apply(benchmark::RegisterBenchmark(("Decrypt/" + name).c_str(), DecryptOnPath, path));
    }
    Apply(
        benchmark::RegisterBenchmark((std::string("Encrypt/") + Library).c_str(), LibraryEncrypt));
    Apply(
        benchmark::RegisterBenchmark((std::string("Decrypt/") + Library).c_str(), LibraryDecrypt));
    Apply(benchmark::RegisterBenchmark("Encrypt/plain", PlainEncrypt));
    Apply(benchmark::RegisterBenchmark("Decrypt/plain", PlainDecrypt));
    for (std::size_t size : {16, 72}) {
        const auto arg = static_cast<std::int64_t>(size);
        benchmark::RegisterBenchmark("Batch4096/EncryptBatch", BatchEncrypt)->Arg(arg);
        benchmark::RegisterBenchmark("Batch4096/EncryptPerCall", CallPerTextEncrypt)->Arg(arg);
        benchmark::RegisterBenchmark("Batch4096/DecryptBatch", BatchDecrypt)->Arg(arg);
        benchmark::RegisterBenchmark("Batch4096/DecryptPerCall", CallPerTextDecrypt)->Arg(arg);
    }
    Apply(benchmark::RegisterBenchmark("BareChain", BareChain));
    Apply(benchmark::RegisterBenchmark("Memcpy", Memcpy));
    return rows;
}

std::string CpuName() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown processor";
}

void ReportMemory() {
    constexpr std::size_t size = 64 << 20;
    const LoadedLibrary& library = LoadedLibrary::Get();
    const std::string text = PlainText(size);
    const std::string cipher = library.Encrypt(text.c_str(), Key);
    const auto show = [](const char* what, std::optional<std::size_t> growth, std::size_t result) {
        constexpr double MiB = 1 << 20;
        if (!growth) {
            std::printf("%s: the system does not report peak memory\n", what);
            return;
        }
        std::printf(
            "%s: peak memory rose %.2f MiB for a result of %.2f MiB (%+.2f MiB beside it)\n", what,
            *growth / MiB, result / MiB, (double(*growth) - double(result)) / MiB);
    };
    std::printf("\nMemory of libVantok.so on a 64 MiB text, input already in memory:\n");
    show("Encrypt", PeakGrowth([&] { benchmark::DoNotOptimize(library.Encrypt(text.c_str(), Key)); }),
         cipher.size() + 1);
    show("Decrypt", PeakGrowth([&] { benchmark::DoNotOptimize(library.Decrypt(cipher.c_str(), Key)); }),
         size + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (!InitializeWithMedians(argc, argv, {"--benchmark_min_time=0.2"})) return 1;

    std::printf("Processor: %s; libVantok.so runs its %s path.\n", CpuName().c_str(),
                vantok::KernelsOf(vantok::FastestPath()).name);
    SummaryReporter reporter(RegisterBenchmarks(), Sizes);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ReportMemory();
    benchmark::Shutdown();
    return 0;
}
