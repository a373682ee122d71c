// Where results go: a buffered writer on a file descriptor that remembers
// the first write error, and the file that --output replaces only once a run
// has completed without a failure.
#ifndef VANTOK_CLI_OUTPUT_HPP
#define VANTOK_CLI_OUTPUT_HPP

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "output_target.hpp"

class Output {
public:
    explicit Output(int fd);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Write(std::string_view bytes) {
        if (used_ + bytes.size() > Capacity) Flush();
        if (bytes.size() > Capacity) {
            WriteThrough(bytes);
        } else {
            // Not memcpy: an empty view's data may be null.
            std::copy(bytes.begin(), bytes.end(), buffer_.get() + used_);
            used_ += bytes.size();
        }
    }
    void Put(char c) { Write(std::string_view(&c, 1)); }

    // Room for `size` more bytes, to be written in place and then handed
    // over with Added(); the buffer grows for more than it holds. Spares
    // the copy of results made elsewhere.
    char* Room(std::size_t size);
    // Takes the first `size` bytes of the room last asked for as written.
    void Added(std::size_t size) { used_ += size; }

    // Writes out what is buffered. Returns false once any write has failed;
    // Error() then says why.
    bool Flush();
    bool Failed() const { return error_ != 0; }
    std::string Error() const;
    int Fd() const { return fd_; }

private:
    static constexpr std::size_t Capacity = 64 * 1024;
    void WriteThrough(std::string_view bytes);

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = Capacity;
    std::size_t used_ = 0;
    int error_ = 0;
};

// The file --output writes: an unnamed file in the target's folder
// (O_TMPFILE), given the target's name by Commit() and by nothing else, so
// that no signal, not even SIGKILL, can leave it behind and the target is
// left as it was until then. Where the file system makes no unnamed files,
// it is a named temporary file beside the target instead, removed when a
// catchable signal ends the program. Such a signal also has KeptMessage()
// written before the program ends by it. A device or a FIFO (such as
// /dev/null) cannot be replaced, nor kept as it was: it is written to
// directly.
class PendingFile {
public:
    // Throws OutputRefused for a file of another user that would change
    // owner, and std::system_error when the file cannot be made, when the
    // target is a folder, when a device or FIFO cannot be opened and when
    // the replaced file's ACL or extended attributes cannot be kept.
    explicit PendingFile(const OutputTarget& target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int Fd() const { return fd_; }
    // Whether the file is replaced on Commit(), and so left as it was
    // without it; not so for a device or a FIFO.
    bool Replaces() const { return !direct_; }
    // What became of the target when it is not replaced, as a line to
    // write on standard error: "vantok: FILE is left as it was", or
    // "vantok: nothing was written to FILE" when there was none.
    const std::string& KeptMessage() const { return kept_; }
    // Makes the data durable and puts the file in place. Throws
    // std::system_error on failure; the temporary file is then removed.
    void Commit();

private:
    void TakeOwnerModeAndAttributes(const OutputTarget& target);
    void MakeNamedTemporary(mode_t mode);
    void LinkIntoPlace();
    void Discard();

    std::string path_;
    std::string file_;       // its name in its folder
    std::string kept_;       // KeptMessage()
    std::string temporary_;  // the named temporary file in the folder, if one was needed
    int folder_ = -1;
    int fd_ = -1;
    bool committed_ = false;
    bool direct_ = false;  // written in place: a device or a FIFO
    bool existed_ = false;
};

#endif  // VANTOK_CLI_OUTPUT_HPP
