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
    CIPHER_TOO_LONG,       /* a text too long to encipher */
    CIPHER_NO_MEMORY
} CipherStatus;

typedef struct CipherResult {
    CipherStatus status;
    char *data;  /* CIPHER_OK: the result's bytes, from malloc; the caller frees them */
    size_t size;
    char message[512];  /* otherwise: why */
} CipherResult;

/* The conversions between UTF-8 and a character set; NULL, with the reason
 * in `result`, when it cannot be used. */
typedef struct CipherCharset CipherCharset;
CipherCharset *cipher_charset_open(const char *name, CipherResult *result);
void cipher_charset_close(CipherCharset *charset);

/* Enciphers `size` bytes (UTF-8 when there is a charset to convert them to). */
void cipher_encrypt(const char *text, size_t size, int32_t key, CipherCharset *charset, CipherResult *result);

/* Deciphers a cipher text. As text (as_text non-zero), the result holds no
 * zero byte and is converted back from the charset to UTF-8 when there is
 * one; as bytes, it is what the cipher gives. */
void cipher_decrypt(const char *cipher_text, size_t size, int32_t key, int as_text, CipherCharset *charset,
                    CipherResult *result);

#ifdef __cplusplus
}
#endif

#endif /* VANTOK_POSTGRESQL_CIPHER_CALLS_H */
