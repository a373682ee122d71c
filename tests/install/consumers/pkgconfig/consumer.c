/* A C program built against the installed library with pkg-config. */
#include <stdio.h>
#include <string.h>
#include <vantok/vantok.h>

int main(void) {
    char cipher[64];
    strcpy(cipher, Encrypt("Hello, world", 37));
    const char* plain = Decrypt(cipher, 37);
    printf("%s %s\n", cipher, plain);
    return strcmp(cipher, "SLbnft5SUxrFrg9/") == 0 && strcmp(plain, "Hello, world") == 0 ? 0 : 1;
}
