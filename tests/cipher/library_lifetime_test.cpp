// How long the library's result storage and the library itself live, seen
// by real callers: calls from a C++ thread_local destructor, memory given
// back when threads end and when the library is unloaded, a failed
// allocation, and dlopen/call/dlclose cycles that must really unload it.
// Each test loads the library itself and unloads it again.
#include <dlfcn.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <future>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vantok/vantok.h>
#include <vector>

#include "live_heap.h"

namespace vantok::test {
namespace {

// The library loaded with dlopen() for the length of one test.
class Library {
public:
    Library() : handle_(dlopen(VANTOK_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) throw std::runtime_error(dlerror());
        Encrypt = reinterpret_cast<CipherProc>(dlsym(handle_, "Encrypt"));
        Decrypt = reinterpret_cast<CipherProc>(dlsym(handle_, "Decrypt"));
        if (Encrypt == nullptr || Decrypt == nullptr) throw std::runtime_error("no exports");
    }
    ~Library() { Unload(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    void Unload() {
        if (handle_ != nullptr) dlclose(handle_);
        handle_ = nullptr;
    }

    CipherProc Encrypt;
    CipherProc Decrypt;

private:
    void* handle_;
};

bool LibraryIsLoaded() {
    void* handle = dlopen(VANTOK_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

constexpr const char* Hello = "Hello, world";
constexpr const char* HelloCipher = "SLbnft5SUxrFrg9/";

// Calls the library from its destructor, which runs while the thread ends.
struct CallsWhenTheThreadEnds {
    const Library& library;
    std::string& seen;
    ~CallsWhenTheThreadEnds() {
        // Two calls, so that both of the thread's result buffers are used.
        const std::string cipher = library.Encrypt(Hello, 37);
        seen = cipher + " " + library.Decrypt(cipher.c_str(), 37);
    }
};

thread_local std::optional<CallsWhenTheThreadEnds> callsWhenTheThreadEnds;

TEST(ResultStorage, CallsFromAThreadLocalDestructorWork) {
    Library library;
    std::string seen;
    std::thread([&] {
        // Made before the thread's first call into the library, so it is
        // destroyed after anything that call set up for the thread.
        callsWhenTheThreadEnds.emplace(library, seen);
        EXPECT_STREQ(library.Encrypt(Hello, 37), HelloCipher);
        EXPECT_STREQ(library.Decrypt(HelloCipher, 37), Hello);
    }).join();
    EXPECT_EQ(seen, std::string(HelloCipher) + " " + Hello);
}

TEST(ResultStorage, EndedThreadsGiveTheirMemoryBack) {
    Library library;
    const std::string text(1 << 20, 'm');
    const std::string cipher = library.Encrypt(text.c_str(), 3);
    const auto encryptAndDecrypt = [&] {
        EXPECT_EQ(library.Encrypt(text.c_str(), 3), cipher);
        EXPECT_EQ(library.Decrypt(cipher.c_str(), 3), text);
    };
    std::thread(encryptAndDecrypt).join();  // warms up what threads keep
    const std::size_t before = LiveHeapBytes();
    constexpr int Threads = 200;
    for (int i = 0; i < Threads; i += 4) {
        std::thread a(encryptAndDecrypt), b(encryptAndDecrypt), c(encryptAndDecrypt),
            d(encryptAndDecrypt);
        a.join(), b.join(), c.join(), d.join();
    }
    // Each thread held 2.4 MiB of results; at most one's worth may stay.
    EXPECT_LT(LiveHeapBytes(), before + (1 << 20)) << "after " << Threads << " threads";
}

// A thread that once had large results and now has small ones gives the
// large results' memory back rather than keeping it while it lives.
TEST(ResultStorage, SmallResultsAfterLargeOnesGiveTheMemoryBack) {
    Library library;
    const std::string largeText(4 << 20, 'l');     // its cipher text is 5.3 MiB
    const std::string largeCipher(4 << 20, 'A');   // decodes to 3 MiB
    EXPECT_STREQ(library.Encrypt(Hello, 37), HelloCipher);  // sets the thread's storage up
    const std::size_t before = LiveHeapBytes();
    EXPECT_EQ(std::strlen(library.Encrypt(largeText.c_str(), 5)), (4u << 20) / 3 * 4 + 4);
    library.Decrypt(largeCipher.c_str(), 5);
    ASSERT_GT(LiveHeapBytes(), before + (8 << 20)) << "the large results were not counted";
    EXPECT_STREQ(library.Encrypt(Hello, 37), HelloCipher);
    EXPECT_STREQ(library.Decrypt(HelloCipher, 37), Hello);
    EXPECT_LT(LiveHeapBytes(), before + (1 << 20)) << "after two small results";
}

TEST(ResultStorage, UnloadingGivesBackTheMemoryOfEveryThread) {
    const std::string text(1 << 20, 'u');
    const auto cycle = [&] {
        Library library;
        const std::string cipher = library.Encrypt(text.c_str(), 7);
        std::thread([&] { EXPECT_EQ(library.Decrypt(cipher.c_str(), 7), text); }).join();
        // A thread that has called and is still running when dlclose is
        // called: the library stays loaded until it has ended, so that its
        // storage can be freed as it ends. It ends without calling again.
        std::promise<void> called, closed;
        std::thread stillRunning([&] {
            EXPECT_EQ(library.Encrypt(text.c_str(), 7), cipher);
            called.set_value();
            closed.get_future().wait();
        });
        called.get_future().wait();
        library.Unload();
        EXPECT_TRUE(LibraryIsLoaded()) << "unloaded under a thread that has called";
        closed.set_value();
        stillRunning.join();
        // Unloaded now, or at the next dlclose: LibraryIsLoaded's own.
        LibraryIsLoaded();
        EXPECT_FALSE(LibraryIsLoaded()) << "the library stayed loaded after its callers ended";
    };
    cycle();
    const std::size_t before = LiveHeapBytes();
    for (int i = 0; i < 10; ++i) cycle();
    EXPECT_LT(LiveHeapBytes(), before + (1 << 20)) << "after 10 load, call and unload cycles";
}

TEST(ResultStorage, TheLibraryUnloadsAfterCallsFromThisThread) {
    {
        Library library;
        EXPECT_STREQ(library.Encrypt(Hello, 37), HelloCipher);
        EXPECT_STREQ(library.Decrypt(HelloCipher, 37), Hello);
        EXPECT_TRUE(LibraryIsLoaded());
    }
    EXPECT_FALSE(LibraryIsLoaded());
    // And it comes back as good as new.
    Library again;
    EXPECT_STREQ(again.Encrypt(Hello, 37), HelloCipher);
}

#ifndef VANTOK_TEST_ASAN
std::size_t AddressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    throw std::runtime_error("no VmSize in /proc/self/status");
}

// Lowers this process's address-space limit for the length of a scope.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::size_t bytes) {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        if (setrlimit(RLIMIT_AS, &lowered) != 0) throw std::runtime_error("setrlimit");
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }

private:
    rlimit saved_{};
};
#endif

TEST(ResultStorage, AFailedAllocationLeavesTheStorageUsable) {
#ifdef VANTOK_TEST_ASAN
    GTEST_SKIP() << "AddressSanitizer ends the process instead of throwing std::bad_alloc";
#else
    Library library;
    const std::string huge(96 << 20, 'h');  // its cipher text needs 128 MiB
    const std::string hugeCipher(128 << 20, 'A');  // decodes to 96 MiB
    // Both of the thread's buffers hold something.
    EXPECT_STREQ(library.Encrypt("ABC", 0x1234), "U/I0");
    const char* previous = library.Encrypt(Hello, 37);
    {
        AddressSpaceLimit limit(AddressSpaceBytes() + (32 << 20));
        EXPECT_THROW(library.Encrypt(huge.c_str(), 1), std::bad_alloc);
        // The previous result is intact and may still be the next input.
        EXPECT_STREQ(previous, HelloCipher);
        EXPECT_STREQ(library.Decrypt(previous, 37), Hello);
        EXPECT_STREQ(library.Encrypt("ABC", 0x1234), "U/I0");
        EXPECT_STREQ(library.Encrypt(Hello, 37), HelloCipher);
        EXPECT_THROW(library.Decrypt(hugeCipher.c_str(), 1), std::bad_alloc);
        EXPECT_STREQ(library.Decrypt(HelloCipher, 37), Hello);
    }
    EXPECT_STREQ(library.Decrypt(HelloCipher, 37), Hello);
    EXPECT_STREQ(library.Encrypt(Hello, 37), HelloCipher);
#endif
}

}  // namespace
}  // namespace vantok::test
