// Vantok.dll as Pellum binds it: loaded with LoadLibraryA by name, each
// export looked up with GetProcAddress and called through a CipherProc.
// Known answers, long texts that reach the vector kernels, many threads at
// once, the error caught with its message, and load and unload cycles whose
// result storage must go back to the heap.
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../cipher/known_answers.hpp"
#include "library_call.h"

namespace {

int failures = 0;

void Fail(const char* what, const std::string& detail) {
    std::printf("FAILED %s: %s\n", what, detail.c_str());
    ++failures;
}

std::string Shown(const std::string& text) {
    return text.size() <= 80 ? '"' + text + '"' : std::to_string(text.size()) + " bytes";
}

void ExpectEqual(const char* what, const std::string& actual, const std::string& expected) {
    if (actual != expected) Fail(what, "got " + Shown(actual) + ", expected " + Shown(expected));
}

struct Library {
    HMODULE module = nullptr;
    CipherProc encrypt = nullptr;
    CipherProc decrypt = nullptr;
};

Library Load() {
    Library library;
    library.module = LoadLibraryA("Vantok.dll");
    if (library.module == nullptr) {
        std::printf("LoadLibraryA(\"Vantok.dll\") failed: error %lu\n", GetLastError());
        std::exit(1);
    }
    library.encrypt = reinterpret_cast<CipherProc>(reinterpret_cast<void (*)()>(GetProcAddress(library.module, "Encrypt")));
    library.decrypt = reinterpret_cast<CipherProc>(reinterpret_cast<void (*)()>(GetProcAddress(library.module, "Decrypt")));
    if (library.encrypt == nullptr || library.decrypt == nullptr) {
        std::printf("GetProcAddress did not find Encrypt and Decrypt\n");
        std::exit(1);
    }
    return library;
}

void CheckKnownAnswers(const Library& library) {
    for (const auto& answer : vantok::test::KnownAnswers()) {
        ExpectEqual("Encrypt of a known answer", library.encrypt(answer.text.c_str(), answer.key), answer.cipher);
        ExpectEqual("Decrypt of a known answer", library.decrypt(answer.cipher.c_str(), answer.key), answer.text);
    }
    const std::string text = vantok::test::LongKnownText();
    for (const auto& answer : vantok::test::LongKnownAnswers()) {
        const std::string cipher = library.encrypt(text.c_str(), answer.key);
        ExpectEqual("length of the long known answer", std::to_string(cipher.size()),
                    std::to_string(vantok::test::LongKnownCipherLength));
        ExpectEqual("end of the long known answer", cipher.substr(cipher.size() - answer.cipherTail.size()),
                    answer.cipherTail);
        ExpectEqual("Decrypt of the long known answer", library.decrypt(cipher.c_str(), answer.key), text);
    }
}

void CheckEdges(const Library& library) {
    ExpectEqual("Encrypt of the empty text", library.encrypt("", 1), "");
    ExpectEqual("Encrypt of a null pointer", library.encrypt(nullptr, 1), "");
    ExpectEqual("Decrypt of the empty text", library.decrypt("", 1), "");
    const std::string one = library.encrypt("A", 1);
    if (one.size() != 4 || one.substr(2) != "==") Fail("Encrypt of one character", Shown(one));
}

// Every malformed length raises the library's exception with its message;
// no result is returned and the previous result stays as it was.
void CheckError(const Library& library) {
    for (const char* malformed : {"Q", "QQ", "QQQ", "R4vJWaIkIw=", "R4vJWaIkIw==R"}) {
        const char* previous = library.encrypt("kept", 7);
        const std::string previousText = previous;
        CallOutcome outcome;
        if (CallCatching(library.decrypt, malformed, 7, &outcome)) {
            Fail("Decrypt of a malformed text", std::string(malformed) + " returned " + Shown(outcome.result));
            continue;
        }
        ExpectEqual("the error's message", outcome.message, "Base64: Incorrect string format");
        if (outcome.code != VANTOK_EXCEPTION_CODE || outcome.flags != EXCEPTION_NONCONTINUABLE ||
            outcome.parameters != 1) {
            Fail("the error's exception record", "code " + std::to_string(outcome.code) + ", flags " +
                                                      std::to_string(outcome.flags) + ", " +
                                                      std::to_string(outcome.parameters) + " parameters");
        }
        ExpectEqual("the result before the error", previous, previousText);
    }
}

// A text of `size` bytes made of `piece` over and over.
std::string Repeated(const std::string& piece, std::size_t size) {
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size) text += piece;
    text.resize(size);
    return text;
}

// Megabytes of text: the long known text repeated, whose cipher text must
// begin with the long known answer's, and Korean text in code page 949.
void CheckLongTexts(const Library& library) {
    const std::string known = vantok::test::LongKnownText();
    const std::string texts[] = {Repeated(known, 300 * known.size()),
                                 Repeated("\xc7\xd1\xb1\xb9\xbe\xee \xb0\xa1\xb3\xaa\xb4\xd9 ", 2 << 20)};
    for (const auto& answer : vantok::test::LongKnownAnswers()) {
        for (const std::string& text : texts) {
            const std::string cipher = library.encrypt(text.c_str(), answer.key);
            ExpectEqual("length of a long cipher text", std::to_string(cipher.size()),
                        std::to_string((text.size() + 2) / 3 * 4));
            ExpectEqual("Decrypt of a long text", library.decrypt(cipher.c_str(), answer.key), text);
        }
        const std::string cipher = library.encrypt(texts[0].c_str(), answer.key);
        const std::size_t end = vantok::test::LongKnownCipherLength;
        ExpectEqual("the long known answer within a longer text",
                    cipher.substr(end - answer.cipherTail.size(), answer.cipherTail.size()), answer.cipherTail);
    }
}

// Threads that call at once, each with texts and keys of its own, short and
// long, checked against answers found beforehand on one thread.
struct ThreadWork {
    const Library* library;
    std::vector<std::string> texts;
    std::vector<std::string> ciphers;
    std::int32_t key;
    std::atomic<int>* wrong;
};

DWORD WINAPI CallRepeatedly(void* argument) {
    auto* work = static_cast<ThreadWork*>(argument);
    for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < work->texts.size(); ++i) {
            if (work->library->encrypt(work->texts[i].c_str(), work->key) != work->ciphers[i]) ++*work->wrong;
            if (work->library->decrypt(work->ciphers[i].c_str(), work->key) != work->texts[i]) ++*work->wrong;
        }
    }
    return 0;
}

void CheckThreads(const Library& library) {
    constexpr int ThreadCount = 8;
    std::atomic<int> wrong{0};
    std::vector<ThreadWork> work(ThreadCount);
    for (int t = 0; t < ThreadCount; ++t) {
        work[t] = {&library, {}, {}, 0x8000 + 977 * t, &wrong};
        for (std::size_t size : {std::size_t{7}, std::size_t{5000}, std::size_t{40000} + t, std::size_t{300000}}) {
            // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict)
            // about the same string built with operator+.
            std::string piece = "\xc7\xd1\xb1\xb9 thread ";
            piece += std::to_string(t);
            piece += ' ';
            work[t].texts.push_back(Repeated(piece, size));
            work[t].ciphers.push_back(library.encrypt(work[t].texts.back().c_str(), work[t].key));
        }
    }
    std::vector<HANDLE> threads;
    for (auto& w : work) threads.push_back(CreateThread(nullptr, 0, CallRepeatedly, &w, 0, nullptr));
    WaitForMultipleObjects(ThreadCount, threads.data(), TRUE, INFINITE);
    for (HANDLE thread : threads) CloseHandle(thread);
    if (wrong != 0) Fail("threads calling at once", std::to_string(wrong.load()) + " wrong results");
}

// The process's memory in use, to see that result storage is given back.
std::size_t MemoryInUse() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize;
}

// A thread that calls with a text of several megabytes, then waits for its
// event (if any) before it ends.
struct LargeCall {
    CipherProc encrypt;
    const std::string* text;
    HANDLE called;
    HANDLE mayEnd;
};

DWORD WINAPI CallLarge(void* argument) {
    auto* call = static_cast<LargeCall*>(argument);
    call->encrypt(call->text->c_str(), 1);
    if (call->called != nullptr) SetEvent(call->called);
    if (call->mayEnd != nullptr) WaitForSingleObject(call->mayEnd, INFINITE);
    return 0;
}

void RunAndWait(LargeCall& call) {
    HANDLE thread = CreateThread(nullptr, 0, CallLarge, &call, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

constexpr std::size_t MiB = std::size_t{1} << 20;
// Each large call's result storage holds 5.3 MB; well over this much
// growth means storage is kept after it should have been given back.
constexpr std::size_t AllowedGrowth = 48 * MiB;

// Threads that called and ended give their storage back while the library
// stays loaded.
void CheckThreadsEnding(const Library& library, const std::string& text) {
    LargeCall call{library.encrypt, &text, nullptr, nullptr};
    RunAndWait(call);
    const std::size_t before = MemoryInUse();
    for (int i = 0; i < 40; ++i) RunAndWait(call);
    const std::size_t after = MemoryInUse();
    if (after > before + AllowedGrowth) {
        Fail("storage of ended threads", std::to_string((after - before) / MiB) + " MiB more after 40 threads");
    }
}

// Load, calls from a thread that ends, from one that stays and from this
// thread, unload while the one thread still lives, then that thread ends.
// Unloading gives every thread's storage back.
void CheckLoadCycles(const std::string& text) {
    std::size_t before = 0;
    for (int cycle = 0; cycle < 20; ++cycle) {
        if (cycle == 2) before = MemoryInUse();
        const Library library = Load();
        LargeCall ended{library.encrypt, &text, nullptr, nullptr};
        RunAndWait(ended);
        LargeCall alive{library.encrypt, &text, CreateEventA(nullptr, TRUE, FALSE, nullptr),
                        CreateEventA(nullptr, TRUE, FALSE, nullptr)};
        HANDLE thread = CreateThread(nullptr, 0, CallLarge, &alive, 0, nullptr);
        WaitForSingleObject(alive.called, INFINITE);
        const std::string cipher = library.encrypt(text.c_str(), 1);
        ExpectEqual("Decrypt between load and unload", library.decrypt(cipher.c_str(), 1), text);
        if (!FreeLibrary(library.module)) Fail("FreeLibrary", std::to_string(GetLastError()));
        SetEvent(alive.mayEnd);
        WaitForSingleObject(thread, INFINITE);
        for (HANDLE handle : {thread, alive.called, alive.mayEnd}) CloseHandle(handle);
    }
    const std::size_t after = MemoryInUse();
    if (after > before + AllowedGrowth) {
        Fail("storage after unloading", std::to_string((after - before) / MiB) + " MiB more after 18 cycles");
    }
}

}  // namespace

int main() {
    const Library library = Load();
    CheckKnownAnswers(library);
    CheckEdges(library);
    CheckError(library);
    CheckLongTexts(library);
    CheckThreads(library);
    const std::string large = Repeated("\xc7\xd1\xb1\xb9\xbe\xee ", 4 * MiB);
    CheckThreadsEnding(library, large);
    FreeLibrary(library.module);
    CheckLoadCycles(large);
    if (failures == 0) std::printf("Vantok.dll: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
