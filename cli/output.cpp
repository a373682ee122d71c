#include "output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

Output::Output(int fd) : fd_(fd) {
    buffer_.reserve(Capacity);
}

void Output::WriteThrough(std::string_view bytes) {
    while (!bytes.empty() && error_ == 0) {
        const ssize_t wrote = write(fd_, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

bool Output::Flush() {
    WriteThrough(buffer_);
    buffer_.clear();
    return error_ == 0;
}

std::string Output::Error() const {
    return std::strerror(error_);
}

namespace {

// The temporary file to remove if a signal ends the program, kept where a
// signal handler may read it.
char pendingPath[4096];
volatile std::sig_atomic_t pendingSet = 0;
constexpr int CleanUpSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void RemovePendingAndDie(int signal) {
    if (pendingSet) unlink(pendingPath);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

std::system_error SystemError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PendingFile::PendingFile(std::string path) : path_(std::move(path)) {
    // The file a symbolic link points to is the one replaced; renaming over
    // the link would put a file in its place and leave its target as it was.
    if (char* target = realpath(path_.c_str(), nullptr)) {
        path_ = target;
        std::free(target);
    }
    struct stat existing{};
    const bool exists = stat(path_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        throw std::system_error(std::make_error_code(std::errc::is_a_directory), "cannot write to " + path_);
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // Renaming over /dev/null would put a regular file in its place.
        fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) throw SystemError("cannot open " + path_);
        direct_ = true;
        return;
    }
    temporary_ = path_ + ".vantok-XXXXXX";
    if (temporary_.size() >= sizeof pendingPath) throw std::system_error(std::make_error_code(std::errc::filename_too_long), path_);
    fd_ = mkstemp(temporary_.data());
    if (fd_ < 0) throw SystemError("cannot create a file beside " + path_);
    // The mode a new file would get, or the one the replaced file had.
    mode_t mode = 0666;
    if (exists) {
        mode = existing.st_mode & 07777;
        // The owner and group too, where this user may give them (root may;
        // others only a group of their own), so that replacing a file does
        // not take it from its owner. Given before the mode, which a change
        // of owner may clear bits of.
        if (fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
            [[maybe_unused]] const int ignored = fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        }
    }
    else {
        const mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    fchmod(fd_, mode);
    std::memcpy(pendingPath, temporary_.c_str(), temporary_.size() + 1);
    pendingSet = 1;
    for (int signal : CleanUpSignals) std::signal(signal, RemovePendingAndDie);
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !direct_) unlink(temporary_.c_str());
    pendingSet = 0;
}

void PendingFile::Commit() {
    if (direct_) {
        if (close(std::exchange(fd_, -1)) != 0) throw SystemError(path_);
        committed_ = true;
        return;
    }
    if (fsync(fd_) != 0) throw SystemError(path_);
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0) throw SystemError(path_);
    if (rename(temporary_.c_str(), path_.c_str()) != 0) throw SystemError(path_);
    committed_ = true;
    pendingSet = 0;
}
