// Loaded with LD_PRELOAD, makes every open(2) of an unnamed file (O_TMPFILE)
// fail as on a file system that has none, so that the tests reach the named
// temporary file vantok falls back to there.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);

bool IsUnnamed(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

// Whether open(2) has a mode argument with these flags.
bool TakesMode(int flags) {
    return (flags & O_CREAT) != 0 || IsUnnamed(flags);
}

int OpenUnlessUnnamed(const char* real, int folder, const char* path, int flags, mode_t mode) {
    if (IsUnnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, real))(folder, path, flags, mode);
}

}  // namespace

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = TakesMode(flags) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return OpenUnlessUnnamed("openat", folder, path, flags, mode);
}

extern "C" int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = TakesMode(flags) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return OpenUnlessUnnamed("openat64", folder, path, flags, mode);
}
