/* A C program that exits while two of its threads are still calling the
 * library, as a program whose main() returns while detached workers run.
 * The library's finaliser runs at process exit too, and must not free the
 * storage those threads are using: each run is a child process whose
 * threads loop Encrypt and Decrypt on a text long enough that its results
 * get memory of their own from the system (which freeing gives back at
 * once), and check every round trip. The child exits once both threads have
 * called; its exit then lasts until the threads have made more calls, after
 * every library's finaliser has run. Every run must end with status 0; the
 * first that does not ends the test.
 *
 *   exit_while_calling LIBRARY_FILE RUNS */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

typedef const char* (*CipherProc)(const char* text, int key);

static CipherProc encryptText, decryptText;
static char* text;
static size_t textLength;
static atomic_int roundTrips;

static void Sleep(long microseconds) {
    const struct timespec pause = {0, microseconds * 1000};
    nanosleep(&pause, NULL);
}

static void* CallForever(void* unused) {
    (void)unused;
    for (;;) {
        const char* plain = decryptText(encryptText(text, 5), 5);
        if (strlen(plain) != textLength || memcmp(plain, text, textLength) != 0) {
            fprintf(stderr, "FAIL: a round trip gave another text\n");
            _exit(1);
        }
        atomic_fetch_add(&roundTrips, 1);
    }
    return NULL;
}

/* exit() writes out what stdio streams hold after it has run every
 * library's finaliser: this stream's writer waits there until the threads
 * have made a few more round trips, so that they call the library after its
 * finaliser has run. */
static ssize_t WaitForMoreCalls(void* unused, const char* data, size_t size) {
    (void)unused, (void)data;
    const int before = atomic_load(&roundTrips);
    for (int waited = 0; atomic_load(&roundTrips) < before + 2; ++waited) {
        if (waited == 10000) {
            fprintf(stderr, "FAIL: the threads made no calls for 10 s after the finalisers ran\n");
            _exit(1);
        }
        Sleep(1000);
    }
    return (ssize_t)size;
}

static void RunAndExit(void) {
    alarm(10); /* a run that hangs is ended, and fails */
    FILE* lateStream = fopencookie(NULL, "w", (cookie_io_functions_t){.write = WaitForMoreCalls});
    if (lateStream == NULL || setvbuf(lateStream, NULL, _IOFBF, 16) != 0 || fputc('.', lateStream) == EOF) {
        fprintf(stderr, "FAIL: cannot set up the stream written at exit\n");
        _exit(2);
    }
    for (int i = 0; i < 2; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, NULL, CallForever, NULL) != 0 || pthread_detach(thread) != 0) {
            fprintf(stderr, "FAIL: cannot start a thread\n");
            _exit(2);
        }
    }
    while (atomic_load(&roundTrips) < 2) Sleep(100);
    exit(0);
}

int main(int argc, char** argv) {
    if (argc != 3 || atoi(argv[2]) <= 0) {
        fprintf(stderr, "usage: exit_while_calling LIBRARY_FILE RUNS\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "FAIL: %s\n", dlerror());
        return 1;
    }
    /* POSIX's way to take a function pointer from dlsym() in ISO C. */
    *(void**)&encryptText = dlsym(library, "Encrypt");
    *(void**)&decryptText = dlsym(library, "Decrypt");
    if (encryptText == NULL || decryptText == NULL) return 1;

    /* Its results, 341 KiB and 256 KiB, are far above the size from which
     * malloc maps memory of its own for a block and unmaps it when freed. */
    textLength = 256 * 1024;
    text = malloc(textLength + 1);
    memset(text, 'e', textLength);
    text[textLength] = '\0';

    const int runs = atoi(argv[2]);
    int run = 0;
    for (; run < runs; ++run) {
        fflush(NULL);
        const pid_t child = fork();
        if (child < 0) {
            perror("FAIL: fork");
            return 1;
        }
        if (child == 0) RunAndExit();
        int status;
        if (waitpid(child, &status, 0) != child) {
            perror("FAIL: waitpid");
            return 1;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
        if (WIFSIGNALED(status)) fprintf(stderr, "FAIL: run %d ended by signal %d\n", run + 1, WTERMSIG(status));
        else fprintf(stderr, "FAIL: run %d exited with status %d\n", run + 1, WEXITSTATUS(status));
        break;
    }
    free(text);
    dlclose(library);
    printf("%d of %d runs passed\n", run, runs);
    return run != runs;
}
