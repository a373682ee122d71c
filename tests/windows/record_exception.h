/* What both ways of catching keep of the library's exception. */
#ifndef VANTOK_TESTS_RECORD_EXCEPTION_H
#define VANTOK_TESTS_RECORD_EXCEPTION_H

#include <windows.h>

#include <stdio.h>

#include "library_call.h"

/* Copies the exception's code, flags, parameter count and the message its
 * first parameter points to, if it has one. */
static inline void RecordException(const EXCEPTION_RECORD* record, CallOutcome* outcome) {
    outcome->code = record->ExceptionCode;
    outcome->flags = record->ExceptionFlags;
    outcome->parameters = record->NumberParameters;
    if (record->NumberParameters >= 1) {
        snprintf(outcome->message, sizeof outcome->message, "%s", (const char*)record->ExceptionInformation[0]);
    }
}

#endif /* VANTOK_TESTS_RECORD_EXCEPTION_H */
