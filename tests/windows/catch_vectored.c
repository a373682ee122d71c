/* Catching with a vectored exception handler, which GCC and clang's 32-bit
 * Windows target both have (neither has __try there): the handler records
 * the library's exception and resumes the call's caller where it set its
 * jump buffer; every other exception goes on to the usual handlers. */
#include <windows.h>

#include <string.h>

#include "library_call.h"
#include "record_exception.h"

typedef struct PendingCall {
    void* resume[5]; /* __builtin_setjmp's buffer */
    CallOutcome* outcome;
} PendingCall;

static __thread PendingCall* pending;

static LONG CALLBACK CatchLibraryException(EXCEPTION_POINTERS* info) {
    PendingCall* call = pending;
    if (call == NULL || info->ExceptionRecord->ExceptionCode != VANTOK_EXCEPTION_CODE) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    RecordException(info->ExceptionRecord, call->outcome);
    __builtin_longjmp(call->resume, 1);
}

int CallCatching(CipherProc proc, const char* text, int32_t key, CallOutcome* outcome) {
    memset(outcome, 0, sizeof *outcome);
    PendingCall call = {.outcome = outcome};
    void* handler = AddVectoredExceptionHandler(1, CatchLibraryException);
    volatile int returned = 0;
    if (__builtin_setjmp(call.resume) == 0) {
        pending = &call;
        outcome->result = proc(text, key);
        returned = 1;
    }
    pending = NULL;
    RemoveVectoredExceptionHandler(handler);
    return returned;
}
