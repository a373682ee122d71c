// Loaded with LD_PRELOAD, cuts the file named by CUT_WHEN_READ to
// CUT_WHEN_READ_SIZE bytes right after the program first maps or reads it,
// as another program truncating it at that moment would: a known point,
// where a second process racing the program would hit it only sometimes.
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool cut = false;

// Cuts the file once, when `fd` has it open; errno stays as the call left it.
void CutIfNamed(int fd) {
    const char* path = std::getenv("CUT_WHEN_READ");
    const char* size = std::getenv("CUT_WHEN_READ_SIZE");
    if (cut || path == nullptr || size == nullptr) return;
    const int saved = errno;
    struct stat named{}, opened{};
    if (stat(path, &named) == 0 && fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        cut = true;
        if (truncate(path, std::atoll(size)) != 0) std::abort();
    }
    errno = saved;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    void* mapped = Next<void* (*)(void*, size_t, int, int, int, off_t)>("mmap")(address, length, protection, flags,
                                                                               fd, offset);
    if (mapped != MAP_FAILED && fd >= 0) CutIfNamed(fd);
    return mapped;
}

extern "C" void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    void* mapped = Next<void* (*)(void*, size_t, int, int, int, off_t)>("mmap64")(address, length, protection,
                                                                                 flags, fd, offset);
    if (mapped != MAP_FAILED && fd >= 0) CutIfNamed(fd);
    return mapped;
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    const ssize_t got = Next<ssize_t (*)(int, void*, size_t)>("read")(fd, buffer, size);
    if (got > 0) CutIfNamed(fd);
    return got;
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    const ssize_t got = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, buffer, size, offset);
    if (got > 0) CutIfNamed(fd);
    return got;
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
    const ssize_t got = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread64")(fd, buffer, size, offset);
    if (got > 0) CutIfNamed(fd);
    return got;
}
