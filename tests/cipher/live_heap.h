/* The bytes this process has allocated from the heap and not freed yet, for
 * tests that check memory is given back. Under AddressSanitizer the heap is
 * the sanitizer's own, so its count is asked for instead. C and C++. */
#ifndef VANTOK_TESTS_LIVE_HEAP_H
#define VANTOK_TESTS_LIVE_HEAP_H

#include <malloc.h>
#include <stddef.h>

#if defined(__SANITIZE_ADDRESS__)
#define VANTOK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOK_TEST_ASAN 1
#endif
#endif

#ifdef VANTOK_TEST_ASAN
/* From the sanitizer runtime; GCC ships no header that declares it. */
#ifdef __cplusplus
extern "C"
#endif
size_t __sanitizer_get_current_allocated_bytes(void);
#endif

static inline size_t LiveHeapBytes(void) {
#ifdef VANTOK_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    /* Every arena's allocated chunks plus the chunks mapped on their own. */
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

#endif /* VANTOK_TESTS_LIVE_HEAP_H */
