/* The cipher as the extension's C code calls it. The functions are C++
 * underneath and never throw: every failure comes back as a status and a
 * message, so that the C code raises it with ereport once no C++ frame is
 * left to unwind. They never call into PostgreSQL either. */
#ifndef VANTOK_POSTGRESQL_CIPHER_CALLS_H
#define VANTOK_POSTGRESQL_CIPHER_CALLS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum CipherStatus {
    CIPHER_OK,
    CIPHER_FORMAT,         /* a cipher text's length is not a multiple of 4 */
    CIPHER_ZERO_BYTE,      /* a text holds a zero byte */
    CIPHER_UNCONVERTIBLE,  /* a character does not convert to or from the charset */
    CIPHER_BAD_CHARSET,    /* a character set that cannot be used */
    CIPHER_BAD_CONSTANTS,  /* a name of the key step's constants that is not 'hex' or 'decimal' */
    CIPHER_TOO_LONG,       /* a text too long to encipher */
    CIPHER_NO_MEMORY
} CipherStatus;

typedef struct CipherResult {
    CipherStatus status;
    char message[512];  /* not CIPHER_OK: why */
} CipherResult;

/* Room for a job's result, in the caller's memory: the job asks for it once
 * it knows the result's size, and writes the result there once. `allocate`
 * returns `size` bytes, or NULL when there is no memory (the job then fails
 * with CIPHER_NO_MEMORY); it is called from C++ and must not raise an error.
 * A job may fail after asking: the room is the caller's to free. */
typedef struct CipherRoom {
    char *(*allocate)(void *context, size_t size);
    void *context;
} CipherRoom;

/* The conversions between UTF-8 and a character set; NULL, with the reason
 * in `result`, when it cannot be used. */
typedef struct CipherCharset CipherCharset;
CipherCharset *cipher_charset_open(const char *name, CipherResult *result);
void cipher_charset_close(CipherCharset *charset);

/* The key step's constants a job runs on: the library's, or those a name
 * ('hex', 'decimal') stands for; zero, with the reason in `result`, for
 * any other name. */
typedef struct CipherConstants {
    uint16_t multiplier;
    uint16_t increment;
} CipherConstants;
CipherConstants cipher_library_constants(void);
int cipher_constants_named(const char *name, CipherConstants *constants, CipherResult *result);

/* A call's work, done in steps of a few milliseconds each, so that the
 * caller can check for a cancel between steps: step the job while
 * cipher_job_step returns non-zero, then take its outcome (the result is in
 * its room); free it in any case. The texts and the charset a job is given must outlive it. NULL when
 * there is no memory for the job. */
typedef struct CipherJob CipherJob;

/* Enciphers `size` bytes (UTF-8 when there is a charset to convert them to). */
CipherJob *cipher_encrypt_job(const char *text, size_t size, int32_t key, CipherCharset *charset,
                              CipherConstants constants, CipherRoom room);

/* Deciphers a cipher text. As text (as_text non-zero), the result holds no
 * zero byte and is converted back from the charset to UTF-8 when there is
 * one; as bytes, it is what the cipher gives. */
CipherJob *cipher_decrypt_job(const char *cipher_text, size_t size, int32_t key, int as_text,
                              CipherCharset *charset, CipherConstants constants, CipherRoom room);

/* Why a deciphered text is not text in `encoding`, the database's, as the
 * other failures are worded; cut to `size` bytes with its terminator. */
void cipher_result_not_in(const char *encoding, char *message, size_t size);

int cipher_job_step(CipherJob *job);
void cipher_job_result(CipherJob *job, CipherResult *result);
void cipher_job_free(CipherJob *job);

#ifdef __cplusplus
}
#endif

#endif /* VANTOK_POSTGRESQL_CIPHER_CALLS_H */
