/* Enciphers a text with a key, prints the cipher text, deciphers it again
 * and prints the plain text: how a C program calls Vantok.
 *
 *   roundtrip KEY TEXT
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vantok/vantok.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s KEY TEXT\n", argv[0]);
        return 2;
    }
    const int32_t key = (int32_t)strtol(argv[1], NULL, 10);

    /* The result belongs to the library until our next call: copy it. */
    char* cipher = strdup(Encrypt(argv[2], key));
    if (cipher == NULL) return 1;
    printf("cipher text: %s\n", cipher);

    /* C cannot catch the C++ exception Decrypt throws for a malformed cipher
     * text, so refuse such a text before calling. */
    if (strlen(cipher) % 4 != 0) {
        fprintf(stderr, "Base64: Incorrect string format\n");
        free(cipher);
        return 1;
    }
    printf("plain text: %s\n", Decrypt(cipher, key));
    free(cipher);
    return 0;
}
