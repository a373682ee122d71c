// Decrypt through the libVantok.so named on the command line, loaded with
// dlopen as callers load it, on texts of 16 B, 72 B, 4 KiB, 1 MiB and 64 MiB.
// Sizes given after the file name replace those. Prints one line per size:
// the size and the plain-text bytes per second (as cipher_bench counts
// them) of the fastest of a few rounds. Run by
// decrypt_turns.sh, which compares two builds of the library in separate
// processes taking turns.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <vantok/vantok.h>

#include "random_text.hpp"

namespace {

constexpr std::int32_t Key = 37;
constexpr std::size_t Sizes[] = {16, 72, 4 << 10, 1 << 20, 64 << 20};

// The processor time this thread has used, in seconds: on a shared machine
// the time other processes take from it does not count against the calls.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Bytes per second of the fastest of five rounds of at least 0.1 s each.
double BytesPerSecond(CipherProc decrypt, const std::string& cipher, std::size_t plainSize) {
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        std::size_t calls = 0;
        const double start = ThreadSeconds();
        double elapsed = 0;
        do {
            for (int i = 0; i < 16; ++i) {
                const char* volatile result = decrypt(cipher.c_str(), Key);
                (void)result;
            }
            calls += 16;
            elapsed = ThreadSeconds() - start;
        } while (elapsed < 0.1);
        const double rate = double(calls) * double(plainSize) / elapsed;
        best = rate > best ? rate : best;
    }
    return best;
}

CipherProc Lookup(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "no export %s\n", name);
        std::exit(1);
    }
    return reinterpret_cast<CipherProc>(symbol);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY_FILE [SIZE...]\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    const CipherProc encrypt = Lookup(library, "Encrypt");
    const CipherProc decrypt = Lookup(library, "Decrypt");
    std::vector<std::size_t> sizes(std::begin(Sizes), std::end(Sizes));
    if (argc > 2) sizes.clear();
    for (int i = 2; i < argc; ++i) sizes.push_back(std::stoul(argv[i]));
    for (std::size_t size : sizes) {
        const std::string cipher = encrypt(PlainText(size).c_str(), Key);
        std::printf("%zu %.0f\n", size, BytesPerSecond(decrypt, cipher, size));
    }
}
