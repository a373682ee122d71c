// Round trip and the error, through the installed header and library.
#include <cstring>
#include <iostream>
#include <string>
#include <vantok/vantok.h>

int main() {
    const std::string cipher = Encrypt("Hello, world", 37);
    const std::string plain = Decrypt(cipher.c_str(), 37);
    try {
        Decrypt("abc", 37);
        return 1;
    } catch (const vantok::Exception& e) {
        if (std::strcmp(e.what(), "Base64: Incorrect string format") != 0) return 1;
    }
    std::cout << cipher << ' ' << plain << '\n';
    return cipher == "SLbnft5SUxrFrg9/" && plain == "Hello, world" ? 0 : 1;
}
