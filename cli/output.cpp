#include "output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <utility>

Output::Output(int fd) : fd_(fd), buffer_(new char[Capacity]) {}

char* Output::Room(std::size_t size) {
    if (used_ + size > Capacity) Flush();
    if (size > capacity_) {
        buffer_.reset();
        buffer_.reset(new char[size]);
        capacity_ = size;
    }
    return buffer_.get() + used_;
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
    WriteThrough(std::string_view(buffer_.get(), used_));
    used_ = 0;
    return error_ == 0;
}

std::string Output::Error() const {
    return std::strerror(error_);
}

namespace {

// The named temporary file to remove if a signal ends the program, kept
// where a signal handler may read it.
char pendingPath[4096];
volatile std::sig_atomic_t pendingSet = 0;

// The signals that end a program unless it catches them; the real-time
// signals too.
constexpr int EndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
                                 SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM,   SIGTERM, SIGSTKFLT, SIGXCPU,
                                 SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,    SIGSYS};

void RemovePendingAndDie(int signal) {
    if (pendingSet) unlink(pendingPath);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void CatchEndingSignals() {
    struct sigaction action{};
    action.sa_handler = RemovePendingAndDie;
    sigemptyset(&action.sa_mask);
    const auto catchSignal = [&action](int signal) {
        // A signal the program was started with ignored (SIGHUP under
        // nohup) stays ignored.
        struct sigaction old{};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
        sigaction(signal, &action, nullptr);
    };
    for (int signal : EndingSignals) catchSignal(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) catchSignal(signal);
}

// Holds off every signal that can be held off while it lives.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_SETMASK, &all, &old_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};

std::system_error SystemError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PendingFile::PendingFile(const OutputTarget& target)
    : path_(target.Path()), file_(target.file), existed_(target.existing.has_value()) {
    if (existed_ && S_ISDIR(target.existing->st_mode)) {
        throw std::system_error(std::make_error_code(std::errc::is_a_directory), "cannot write to " + path_);
    }
    if (existed_ && !S_ISREG(target.existing->st_mode)) {
        // Renaming over /dev/null would put a regular file in its place.
        fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0) throw SystemError("cannot open " + path_);
        direct_ = true;
        return;
    }
    // A file the user may not write is not replaced either, though its
    // folder would let a new file take its name: as with `> FILE`.
    if (existed_ && faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
        throw SystemError("cannot write to " + path_);
    }
    folder_ = open(target.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) throw SystemError("cannot create a file beside " + path_);
    fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // EOPNOTSUPP: a file system without unnamed files; EISDIR: a kernel.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) MakeNamedTemporary();
    try {
        if (fd_ < 0) throw SystemError("cannot create a file beside " + path_);
        TakeOwnerAndMode(target);
    } catch (...) {
        Discard();
        throw;
    }
}

void PendingFile::MakeNamedTemporary() {
    temporary_ = path_ + ".vantok-XXXXXX";
    if (temporary_.size() >= sizeof pendingPath) {
        temporary_.clear();
        errno = ENAMETOOLONG;
        return;
    }
    // No signal between the file's making and the handler's knowing it.
    const SignalsHeld held;
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        errno = error;
        return;
    }
    std::memcpy(pendingPath, temporary_.c_str(), temporary_.size() + 1);
    pendingSet = 1;
    CatchEndingSignals();
}

void PendingFile::TakeOwnerAndMode(const OutputTarget& target) {
    // The mode a new file would get, or the one the replaced file had.
    mode_t mode = 0666;
    if (target.existing) {
        const struct stat& existing = *target.existing;
        // Set-user-ID and set-group-ID bits are not kept: they were given to
        // what the file held, not to these results.
        mode = existing.st_mode & 07777 & ~(S_ISUID | S_ISGID);
        // The owner and group too, so that replacing a file does not take it
        // from its owner. Only root may give a file away: anyone else is
        // refused another user's file, which would become theirs. Given
        // before the mode, which a change of owner may clear bits of.
        if (fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
            if (existing.st_uid != geteuid()) {
                throw OutputRefused(target.name + " belongs to another user; write to standard output instead");
            }
            // The group, where the user belongs to it.
            [[maybe_unused]] const int ignored = fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        }
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    fchmod(fd_, mode);
}

PendingFile::~PendingFile() {
    Discard();
}

void PendingFile::Discard() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
    if (!committed_ && !direct_ && !temporary_.empty()) unlink(temporary_.c_str());
    pendingSet = 0;
    if (folder_ >= 0) close(std::exchange(folder_, -1));
}

void PendingFile::Commit() {
    if (direct_) {
        if (close(std::exchange(fd_, -1)) != 0) throw SystemError(path_);
        committed_ = true;
        return;
    }
    if (fsync(fd_) != 0) throw SystemError(path_);
    if (temporary_.empty()) {
        LinkIntoPlace();
    } else {
        if (close(std::exchange(fd_, -1)) != 0) throw SystemError(path_);
        if (rename(temporary_.c_str(), path_.c_str()) != 0) throw SystemError(path_);
    }
    committed_ = true;
    pendingSet = 0;
}

void PendingFile::LinkIntoPlace() {
    // Naming an unnamed file takes its path under /proc: linkat's
    // AT_EMPTY_PATH would need a privilege.
    const std::string unnamed = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, unnamed.c_str(), folder_, file_.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    if (errno != EEXIST) throw SystemError(path_);
    // linkat never replaces a file: the results get a name of their own
    // beside it first and are renamed over it. Every signal but SIGKILL is
    // held off in between, so that no signal leaves that name behind.
    const SignalsHeld held;
    for (int attempt = 1;; ++attempt) {
        // This process's number sets its name apart from another run's; the
        // attempt, from a file a run with the same number left behind.
        const std::string temporary = file_ + ".vantok-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (linkat(AT_FDCWD, unnamed.c_str(), folder_, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST && attempt < 100) continue;
            throw SystemError(path_);
        }
        if (renameat(folder_, temporary.c_str(), folder_, file_.c_str()) != 0) {
            const int error = errno;
            unlinkat(folder_, temporary.c_str(), 0);
            throw std::system_error(error, std::generic_category(), path_);
        }
        return;
    }
}
