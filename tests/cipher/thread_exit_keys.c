/* A C program whose threads call the library from their thread-exit
 * handlers (pthread key destructors): one registered before the library's
 * first call and one after it, so that one runs before and one after the
 * library's own clean-up of the ending thread. Every call must give the
 * right result, and the memory of every ended thread must be given back.
 *
 *   thread_exit_keys LIBRARY_FILE */
#include <dlfcn.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "live_heap.h"

typedef const char* (*CipherProc)(const char* text, int key);

static CipherProc encrypt, decrypt;
static pthread_key_t keyBefore, keyAfter;
static char* longText;      /* large enough that its results are worth counting */
static char* longCipher;
static atomic_int failures;

static void Expect(int ok, const char* what, const char* handler) {
    if (!ok) {
        fprintf(stderr, "FAIL: %s in the thread-exit handler %s\n", what, handler);
        atomic_fetch_add(&failures, 1);
    }
}

/* Two round trips, so that both of the thread's result buffers are used. */
static void CallAtThreadExit(void* handler) {
    for (int round = 0; round < 2; ++round) {
        const char* cipher = encrypt("Hello, world", 37);
        Expect(strcmp(cipher, "SLbnft5SUxrFrg9/") == 0, "Encrypt", handler);
        Expect(strcmp(decrypt(cipher, 37), "Hello, world") == 0, "Decrypt", handler);
    }
    Expect(strcmp(encrypt(longText, 5), longCipher) == 0, "Encrypt of the long text", handler);
}

static void* Thread(void* unused) {
    (void)unused;
    pthread_setspecific(keyBefore, "registered before the library's first call");
    pthread_setspecific(keyAfter, "registered after the library's first call");
    Expect(strcmp(encrypt("Hello, world", 37), "SLbnft5SUxrFrg9/") == 0, "Encrypt", "(none)");
    Expect(strcmp(encrypt(longText, 5), longCipher) == 0, "Encrypt of the long text", "(none)");
    return NULL;
}

static int RunThreads(int count) {
    for (int i = 0; i < count; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, NULL, Thread, NULL) != 0 || pthread_join(thread, NULL) != 0) {
            fprintf(stderr, "FAIL: cannot run a thread\n");
            return 0;
        }
    }
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: thread_exit_keys LIBRARY_FILE\n");
        return 2;
    }
    if (pthread_key_create(&keyBefore, CallAtThreadExit) != 0) return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "FAIL: %s\n", dlerror());
        return 1;
    }
    /* POSIX's way to take a function pointer from dlsym() in ISO C. */
    *(void**)&encrypt = dlsym(library, "Encrypt");
    *(void**)&decrypt = dlsym(library, "Decrypt");
    if (encrypt == NULL || decrypt == NULL) return 1;

    const size_t length = 256 * 1024;
    longText = malloc(length + 1);
    memset(longText, 'v', length);
    longText[length] = '\0';
    longCipher = strdup(encrypt(longText, 5)); /* the library's first call */
    if (pthread_key_create(&keyAfter, CallAtThreadExit) != 0) return 2;

    /* One thread to warm up whatever the threads' machinery keeps, then many:
     * each one's results (over 300 KiB) must be freed when it ends. */
    if (!RunThreads(1)) return 1;
    const size_t before = LiveHeapBytes();
    const int count = 100;
    if (!RunThreads(count)) return 1;
    const size_t after = LiveHeapBytes();
    const size_t allowed = 1024 * 1024;
    if (after > before + allowed) {
        fprintf(stderr, "FAIL: %zu bytes still allocated after %d threads ended\n",
                after - before, count);
        atomic_fetch_add(&failures, 1);
    }

    free(longCipher);
    free(longText);
    dlclose(library);
    const int failed = atomic_load(&failures) != 0;
    printf("%d passed, %d failed\n", failed ? 0 : 1, failed);
    return failed;
}
