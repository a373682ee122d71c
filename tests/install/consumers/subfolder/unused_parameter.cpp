// Compiles cleanly unless -Wextra (or -Wunused-parameter) reaches this file.
int UnusedParameter(int value) {
    return 0;
}
