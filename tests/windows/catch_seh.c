/* Catching with __try and __except, as a C program for Windows does where
 * the compiler has them (clang for 64-bit Windows, with -fms-extensions). */
#include <windows.h>

#include <string.h>

#include "library_call.h"
#include "record_exception.h"

static int Filter(EXCEPTION_POINTERS* info, CallOutcome* outcome) {
    if (info->ExceptionRecord->ExceptionCode != VANTOK_EXCEPTION_CODE) return EXCEPTION_CONTINUE_SEARCH;
    RecordException(info->ExceptionRecord, outcome);
    return EXCEPTION_EXECUTE_HANDLER;
}

int CallCatching(CipherProc proc, const char* text, int32_t key, CallOutcome* outcome) {
    memset(outcome, 0, sizeof *outcome);
    __try {
        outcome->result = proc(text, key);
        return 1;
    } __except (Filter(GetExceptionInformation(), outcome)) {
        return 0;
    }
}
