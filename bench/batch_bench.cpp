// EncryptBatch and DecryptBatch on a million short texts of 8 to 120 bytes,
// half of them Korean (CP949) and half English, as a caller converting the
// rows of a table or the lines of a file holds them: one after another in
// one buffer. Beside them, the same texts through libVantok.so's exports,
// one call each. The batch calls reuse their output buffers from one run to
// the next, as a caller converting millions of rows in blocks would. Bytes
// per second count plain-text bytes in both directions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <vantok/core/base64.hpp>
#include <vantok/core/batch_cipher.hpp>

#include "batch_loops.hpp"
#include "loaded_library.hpp"
#include "median_arguments.hpp"

namespace {

using vantok::test::LoadedLibrary;

constexpr std::uint16_t Key = 37;
constexpr std::size_t TextCount = 1'000'000;

// Texts stored one after another, each followed by a zero byte so that the
// exports can read them in place.
struct Texts {
    std::string storage;
    std::vector<std::string_view> views;
    std::size_t bytes = 0;

    void Adopt(std::vector<std::size_t> starts, std::vector<std::size_t> sizes) {
        for (std::size_t i = 0; i < starts.size(); ++i) {
            views.emplace_back(storage.data() + starts[i], sizes[i]);
            bytes += sizes[i];
        }
    }
};

// A Hangul syllable in CP949 (lead 0xB0-0xC8, trail 0xA1-0xFE) or an
// English letter or space, until the text is `size` bytes long.
void AppendText(std::string& out, std::size_t size, bool korean, std::mt19937& rng) {
    const std::size_t end = out.size() + size;
    while (out.size() < end) {
        if (korean && end - out.size() >= 2 && rng() % 6 != 0) {
            out.push_back(static_cast<char>(0xB0 + rng() % 25));
            out.push_back(static_cast<char>(0xA1 + rng() % 94));
        } else {
            const unsigned pick = rng() % 27;
            out.push_back(pick == 26 ? ' ' : static_cast<char>('a' + pick));
        }
    }
}

const Texts& PlainTexts() {
    static const Texts texts = [] {
        Texts made;
        std::mt19937 rng(2026);
        std::vector<std::size_t> starts, sizes;
        for (std::size_t i = 0; i < TextCount; ++i) {
            const std::size_t size = 8 + rng() % 113;
            starts.push_back(made.storage.size());
            sizes.push_back(size);
            AppendText(made.storage, size, i % 2 == 0, rng);
            made.storage.push_back('\0');
        }
        made.Adopt(std::move(starts), std::move(sizes));
        return made;
    }();
    return texts;
}

const Texts& CipherTexts() {
    static const Texts texts = [] {
        const Texts& plain = PlainTexts();
        std::string out(vantok::EncryptedBatchSize(plain.views), '\0');
        std::vector<std::size_t> offsets(plain.views.size() + 1);
        vantok::EncryptBatch(plain.views, Key, out, offsets);
        Texts made;
        std::vector<std::size_t> starts, sizes;
        for (std::size_t i = 0; i < plain.views.size(); ++i) {
            starts.push_back(made.storage.size());
            sizes.push_back(offsets[i + 1] - offsets[i]);
            made.storage.append(out, offsets[i], offsets[i + 1] - offsets[i]);
            made.storage.push_back('\0');
        }
        made.Adopt(std::move(starts), std::move(sizes));
        return made;
    }();
    return texts;
}

void CountPlainBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PlainTexts().bytes));
}

void EncryptBatch(benchmark::State& state) {
    TimeEncryptBatch(state, PlainTexts().views, Key);
    CountPlainBytes(state);
}

void EncryptPerCall(benchmark::State& state) {
    const CipherProc encrypt = LoadedLibrary::Get().Encrypt;
    const std::vector<std::string_view>& views = PlainTexts().views;
    for (auto _ : state) {
        for (std::string_view text : views) benchmark::DoNotOptimize(encrypt(text.data(), Key));
    }
    CountPlainBytes(state);
}

void DecryptBatch(benchmark::State& state) {
    TimeDecryptBatch(state, CipherTexts().views, Key);
    CountPlainBytes(state);
}

void DecryptPerCall(benchmark::State& state) {
    const CipherProc decrypt = LoadedLibrary::Get().Decrypt;
    const std::vector<std::string_view>& views = CipherTexts().views;
    for (auto _ : state) {
        for (std::string_view text : views) benchmark::DoNotOptimize(decrypt(text.data(), Key));
    }
    CountPlainBytes(state);
}

// One call per text, each result copied into one buffer one after another,
// as a caller that keeps the results must (DecryptBatch writes them there
// itself); the library's results hold no zero byte here, so their length
// is the decoded length.
void DecryptPerCallCopied(benchmark::State& state) {
    const CipherProc decrypt = LoadedLibrary::Get().Decrypt;
    const std::vector<std::string_view>& views = CipherTexts().views;
    std::string out(vantok::DecryptedBatchSize(views), '\0');
    for (auto _ : state) {
        char* to = out.data();
        for (std::string_view text : views) {
            const std::size_t n = vantok::DecodedLength(text);
            std::memcpy(to, decrypt(text.data(), Key), n);
            to += n;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountPlainBytes(state);
}

}  // namespace

BENCHMARK(EncryptBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(EncryptPerCall)->Unit(benchmark::kMillisecond);
BENCHMARK(DecryptBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(DecryptPerCall)->Unit(benchmark::kMillisecond);
BENCHMARK(DecryptPerCallCopied)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!InitializeWithMedians(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
