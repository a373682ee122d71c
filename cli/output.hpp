// Where results go: a buffered writer on a file descriptor that remembers
// the first write error, and the file that --output replaces only once a run
// has completed.
#ifndef VANTOK_CLI_OUTPUT_HPP
#define VANTOK_CLI_OUTPUT_HPP

#include <string>
#include <string_view>

class Output {
public:
    explicit Output(int fd);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Write(std::string_view bytes) {
        if (buffer_.size() + bytes.size() > Capacity) Flush();
        if (bytes.size() > Capacity) WriteThrough(bytes);
        else buffer_.append(bytes);
    }
    void Put(char c) { Write(std::string_view(&c, 1)); }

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
    std::string buffer_;
    int error_ = 0;
};

// A file written under a temporary name beside its final name and renamed
// into place by Commit(). Until then, and if the program is interrupted
// (SIGINT, SIGTERM, SIGHUP, SIGPIPE), the file at the final name is left as
// it was and the temporary file is removed. A symbolic link stands for the
// file it points to, which is the one replaced. A device or a FIFO (such as
// /dev/null) cannot be replaced, nor kept as it was: it is written to
// directly.
class PendingFile {
public:
    // Throws std::system_error when the temporary file cannot be made, when
    // `path` is a folder, and when a device or FIFO cannot be opened.
    explicit PendingFile(std::string path);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int Fd() const { return fd_; }
    // Whether the file is replaced on Commit(), and so left as it was
    // without it; not so for a device or a FIFO.
    bool Replaces() const { return !direct_; }
    // Makes the data durable and renames the file into place. Throws
    // std::system_error on failure; the temporary file is then removed.
    void Commit();

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    bool committed_ = false;
    bool direct_ = false;  // written in place: a device or a FIFO
};

#endif  // VANTOK_CLI_OUTPUT_HPP
