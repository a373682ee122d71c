/* Calls one of Vantok.dll's exports and catches the structured exception
 * the library raises for a malformed cipher text. For C and C++ callers
 * alike; two ways of catching, one per compiler's means (catch_vectored.c,
 * catch_seh.c). */
#ifndef VANTOK_TESTS_LIBRARY_CALL_H
#define VANTOK_TESTS_LIBRARY_CALL_H

#include <vantok/vantok.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How a call ended: with a result, or with VANTOK_EXCEPTION_CODE, whose
 * flags, parameter count and message the catch saw. */
typedef struct CallOutcome {
    const char* result;
    unsigned long code;
    unsigned long flags;
    unsigned long parameters;
    char message[64];
} CallOutcome;

/* Runs proc(text, key) and returns 1 when it returned, 0 when it raised the
 * library's exception. Any other exception is not caught. */
int CallCatching(CipherProc proc, const char* text, int32_t key, CallOutcome* outcome);

#ifdef __cplusplus
}
#endif

#endif /* VANTOK_TESTS_LIBRARY_CALL_H */
