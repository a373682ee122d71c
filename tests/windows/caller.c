/* A C program that uses Vantok.dll as any Windows program would: loads it
 * by name, looks both exports up by name, calls them through CipherProc and
 * catches the malformed cipher text's exception with its message. Built by
 * each compiler the library is checked against. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "library_call.h"

static int failures;

static void ExpectText(const char* what, const char* actual, const char* expected) {
    if (actual == NULL || strcmp(actual, expected) != 0) {
        printf("%s: got \"%s\", expected \"%s\"\n", what, actual ? actual : "(null)", expected);
        ++failures;
    }
}

int main(void) {
    HMODULE library = LoadLibraryA("Vantok.dll");
    if (library == NULL) {
        printf("LoadLibraryA(\"Vantok.dll\") failed: error %lu\n", GetLastError());
        return 1;
    }
    CipherProc encrypt = (CipherProc)(void (*)(void))GetProcAddress(library, "Encrypt");
    CipherProc decrypt = (CipherProc)(void (*)(void))GetProcAddress(library, "Decrypt");
    if (encrypt == NULL || decrypt == NULL) {
        printf("GetProcAddress did not find Encrypt and Decrypt\n");
        return 1;
    }

    /* Korean text in code page 949 ("한국어!") with bit 15 of the key set. */
    const char* plain = "\xc7\xd1\xb1\xb9\xbe\xee!";
    CallOutcome outcome;
    if (CallCatching(encrypt, plain, 0x8000, &outcome)) ExpectText("Encrypt", outcome.result, "R4vJWaIkIw==");
    else ExpectText("Encrypt raised", outcome.message, "");
    if (CallCatching(decrypt, "R4vJWaIkIw==", 0x8000, &outcome)) ExpectText("Decrypt", outcome.result, plain);
    else ExpectText("Decrypt raised", outcome.message, "");

    if (CallCatching(decrypt, "R4vJW", 0x8000, &outcome)) {
        printf("Decrypt of 5 characters returned \"%s\" instead of raising\n", outcome.result);
        ++failures;
    } else {
        ExpectText("Decrypt's error", outcome.message, "Base64: Incorrect string format");
        if (outcome.code != VANTOK_EXCEPTION_CODE || outcome.flags != EXCEPTION_NONCONTINUABLE ||
            outcome.parameters != 1) {
            printf("exception code %#lx, flags %#lx, %lu parameters\n", outcome.code, outcome.flags,
                   outcome.parameters);
            ++failures;
        }
    }

    if (!FreeLibrary(library)) {
        printf("FreeLibrary failed: error %lu\n", GetLastError());
        ++failures;
    }
    if (failures == 0) printf("Vantok.dll: both exports called by name, the error caught with its message\n");
    return failures == 0 ? 0 : 1;
}
