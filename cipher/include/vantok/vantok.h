/*
 * Vantok: a keyed text cipher with a Base64 text form.
 *
 * WARNING: this is a legacy format, not cryptography. The key has 16 bits and
 * can be found by trying all 65536 values in moments. Use it only to read and
 * write texts that already exist in this format, never to protect new secrets.
 *
 * The library exports exactly two functions, callable from C, C++ and any
 * language with a C foreign-function interface (Python ctypes, for example).
 *
 * Texts are bytes. An input text is read up to its first zero byte; a null
 * pointer is the empty text. No code page is assumed or converted: a text in
 * code page 949, UTF-8 or any other 8-bit encoding comes back byte for byte.
 *
 * Keys are 16 bits. Only the low 16 bits of `key` are read, so keys that
 * differ by a multiple of 65536 (negative keys included) act alike.
 *
 * Ownership of buffers:
 *  - The caller owns the input text; the library only reads it, and only
 *    during the call.
 *  - The library owns the returned text. It lives in storage belonging to the
 *    calling thread, reused from call to call, and stays valid until the
 *    same thread's next call into the library returns. It may be passed as
 *    the input of that next call (`Decrypt(Encrypt(text, key), key)`).
 *    A call that fails leaves it as it was. Copy it before making further
 *    calls, and never free it. Calls from different threads never touch
 *    each other's results. A thread's storage is freed when the thread
 *    ends (calls from its thread-exit handlers still work), and every
 *    thread's when the library is unloaded.
 *  - The functions never return a null pointer.
 *
 * Errors:
 *  - `Encrypt` never fails for want of a valid input: every byte sequence
 *    enciphers.
 *  - `Decrypt` refuses a cipher text whose length is not a multiple of 4 by
 *    throwing the C++ exception `vantok::Exception` with the message
 *    "Base64: Incorrect string format"; no result is returned. Characters
 *    outside the Base64 alphabet are not an error: they decode as the
 *    value 63.
 *  - Both functions throw std::bad_alloc when memory runs out.
 *  - A caller that cannot catch a C++ exception (C, Python ctypes, ...) MUST
 *    check that strlen(text) % 4 == 0 before calling `Decrypt`: an exception
 *    that reaches C code terminates the process.
 *  - On Windows (Vantok.dll) no C++ exception leaves the library: both
 *    failures leave the call as a noncontinuable structured exception,
 *    which C (__try/__except, or a vectored exception handler), C++, Delphi
 *    and .NET callers can all catch:
 *      the malformed cipher text: code VANTOK_EXCEPTION_CODE (0xE0564B01),
 *        NumberParameters 1, ExceptionInformation[0] the address of the
 *        message "Base64: Incorrect string format", a zero-terminated ASCII
 *        text in the library's own read-only data, valid while the library
 *        stays loaded;
 *      out of memory: code STATUS_NO_MEMORY (0xC0000017), no parameters.
 *
 * A wrong key is not an error: `Decrypt` then returns as many bytes as the
 * right key would, in general other ones. The result is a counted byte string
 * with a zero byte appended, so a zero byte inside it (possible only with a
 * wrong key or a cipher text that `Encrypt` did not produce) ends the text for
 * a caller that reads up to the terminator.
 */
#ifndef VANTOK_H
#define VANTOK_H

#include <stdint.h>

#ifdef __cplusplus
#include <vantok/exception.hpp>
extern "C" {
#endif

/* The exports' calling convention: stdcall on Windows (the callee removes
 * the arguments; 64-bit Windows has one convention, which this names too),
 * the platform's own elsewhere. */
#ifdef _WIN32
#define VANTOK_CALL __stdcall
#else
#define VANTOK_CALL
#endif

/* The structured exception code of a malformed cipher text on Windows: a
 * customer code (bit 29 set) of severity error. */
#define VANTOK_EXCEPTION_CODE 0xE0564B01u

/* The signature both exports share, for callers that look them up by name. */
typedef const char*(VANTOK_CALL* CipherProc)(const char* text, int32_t key);

/* Enciphers `text` with the low 16 bits of `key` and returns it as padded
 * Base64 text of 4 * ceil(n / 3) characters for an n-byte text. */
const char* VANTOK_CALL Encrypt(const char* text, int32_t key);

/* Decodes the Base64 `text` and deciphers it with the low 16 bits of `key`.
 * Throws vantok::Exception ("Base64: Incorrect string format") when
 * strlen(text) is not a multiple of 4. */
const char* VANTOK_CALL Decrypt(const char* text, int32_t key);

#ifdef __cplusplus
}
#endif

#endif /* VANTOK_H */
