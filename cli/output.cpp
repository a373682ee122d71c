#include "output.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <utility>

#include "kept_attributes.hpp"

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

// What a signal that ends the program must still do while a file is
// pending, kept where a signal handler may read it: remove the named
// temporary file, if there is one (its name in the folder held open), and
// say what became of FILE.
int pendingFolder = -1;
char pendingName[32];
volatile std::sig_atomic_t pendingSet = 0;
const char* keptMessage = nullptr;
std::size_t keptSize = 0;
volatile std::sig_atomic_t keptSet = 0;

// The signals that end a program unless it catches them; the real-time
// signals too.
constexpr int EndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
                                 SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM,   SIGTERM, SIGSTKFLT, SIGXCPU,
                                 SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,    SIGSYS};

// Cleans up, says that FILE is left as it was, and ends the program by the
// same signal, with its default action, as if it had not been caught: the
// shell sees the status it would have seen. Every other signal is held off
// meanwhile (the handler's mask), so that none interrupts the message.
void LeaveAsItWasAndDie(int signal) {
    if (pendingSet) unlinkat(pendingFolder, pendingName, 0);
    if (keptSet) {
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, keptMessage, keptSize);
    }
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void CatchEndingSignals() {
    struct sigaction action{};
    action.sa_handler = LeaveAsItWasAndDie;
    sigfillset(&action.sa_mask);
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

// A name for a temporary file in FILE's folder, short whatever FILE's own
// name: that may already be near the 255 bytes a name may have. Random, so
// that another user cannot take the names it will try in a shared folder;
// made with O_EXCL, so that a name taken is never used.
std::string TemporaryName() {
    constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[12] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // A kernel without getrandom: names told apart by this process's number.
        static unsigned counter = 0;
        return ".vantok-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    }
    std::string name = ".vantok-";
    for (unsigned char byte : random) name += Letters[byte % Letters.size()];
    return name;
}

}  // namespace

PendingFile::PendingFile(const OutputTarget& target)
    : path_(target.Path()),
      file_(target.file),
      kept_("vantok: " + (target.existing ? target.name + " is left as it was\n"
                                          : "nothing was written to " + target.name + "\n")),
      existed_(target.existing.has_value()) {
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
    CatchEndingSignals();
    // A new file is made as `> FILE` makes it: the kernel applies the umask,
    // or the folder's default ACL, to mode 0666. One that takes another's
    // place stays private until it has the other's owner, mode and ACL.
    const mode_t mode = existed_ ? 0600 : 0666;
    fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // EOPNOTSUPP: a file system without unnamed files; EISDIR: a kernel.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) MakeNamedTemporary(mode);
    try {
        if (fd_ < 0 && existed_ && errno == EACCES) {
            // The file could be rewritten in place, as `> FILE` does.
            throw OutputRefused("cannot create a file beside " + path_ + ": " + std::strerror(errno) +
                                "; write to standard output instead");
        }
        if (fd_ < 0) throw SystemError("cannot create a file beside " + path_);
        if (existed_) TakeOwnerModeAndAttributes(target);
    } catch (...) {
        Discard();
        throw;
    }
    keptMessage = kept_.c_str();
    keptSize = kept_.size();
    keptSet = 1;
}

void PendingFile::MakeNamedTemporary(mode_t mode) {
    // No signal between the file's making and the handler's knowing it.
    const SignalsHeld held;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string name = TemporaryName();
        fd_ = openat(folder_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temporary_ = name;
            std::memcpy(pendingName, name.c_str(), name.size() + 1);
            pendingFolder = folder_;
            pendingSet = 1;
            return;
        }
        if (errno != EEXIST) return;
    }
}

void PendingFile::TakeOwnerModeAndAttributes(const OutputTarget& target) {
    const struct stat& existing = *target.existing;
    // Set-user-ID and set-group-ID bits are not kept: they were given to
    // what the file held, not to these results.
    const mode_t mode = existing.st_mode & 07777 & ~(S_ISUID | S_ISGID);
    // The owner and group too, so that replacing a file does not take it
    // from its owner. Only root may give a file away: anyone else is
    // refused another user's file, which would become theirs. Given before
    // the mode, which a change of owner may clear bits of.
    if (fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
        if (existing.st_uid != geteuid()) {
            throw OutputRefused(target.name + " belongs to another user; write to standard output instead");
        }
        // The group, where the user belongs to it.
        [[maybe_unused]] const int ignored = fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
    }
    fchmod(fd_, mode);
    KeepAttributes(path_, fd_);
}

PendingFile::~PendingFile() {
    Discard();
}

void PendingFile::Discard() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
    if (!committed_ && !direct_ && !temporary_.empty()) unlinkat(folder_, temporary_.c_str(), 0);
    pendingSet = 0;
    keptSet = 0;
    if (folder_ >= 0) close(std::exchange(folder_, -1));
}

void PendingFile::Commit() {
    if (direct_) {
        if (close(std::exchange(fd_, -1)) != 0) throw SystemError(path_);
        committed_ = true;
        return;
    }
    if (fsync(fd_) != 0) throw SystemError(path_);
    // Every signal but SIGKILL is held off while the results take FILE's
    // name, so that none leaves a temporary name behind or calls FILE left
    // as it was once it is not.
    const SignalsHeld held;
    if (temporary_.empty()) {
        LinkIntoPlace();
    } else {
        if (close(std::exchange(fd_, -1)) != 0) throw SystemError(path_);
        if (renameat(folder_, temporary_.c_str(), folder_, file_.c_str()) != 0) throw SystemError(path_);
    }
    committed_ = true;
    pendingSet = 0;
    keptSet = 0;
}

void PendingFile::LinkIntoPlace() {
    // Naming an unnamed file takes its path under /proc: linkat's
    // AT_EMPTY_PATH would need a privilege.
    const std::string unnamed = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, unnamed.c_str(), folder_, file_.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    if (errno != EEXIST) throw SystemError(path_);
    // linkat never replaces a file: the results get a name of their own
    // beside it first and are renamed over it.
    for (int attempt = 1;; ++attempt) {
        const std::string temporary = TemporaryName();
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
