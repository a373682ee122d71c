/* What both ways of catching keep of the library's exception. */
#ifndef VANTOK_TESTS_RECORD_EXCEPTION_H
#define VANTOK_TESTS_RECORD_EXCEPTION_H

#include <windows.h>

#include <string.h>

#include "library_call.h"

/* Copies the exception's code, flags, parameter count and the message its
 * first parameter points to, if it has one. */
static inline void RecordException(const EXCEPTION_RECORD* record, CallOutcome* outcome) {
    outcome->code = record->ExceptionCode;
    outcome->flags = record->ExceptionFlags;
    outcome->parameters = record->NumberParameters;
    if (record->NumberParameters >= 1) {
        strncpy(outcome->message, (const char*)record->ExceptionInformation[0], sizeof outcome->message - 1);
    }
}

#endif /* VANTOK_TESTS_RECORD_EXCEPTION_H */
