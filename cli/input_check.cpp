#include "input_check.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

bool IsRegularFile(int fd) {
    struct stat status{};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

InputCheck::InputCheck(const std::string& encoding, char recordEnd) : check_(encoding), recordEnd_(recordEnd) {}

std::optional<std::string> InputCheck::CheckFile(int fd) {
    struct stat status{};
    if (fstat(fd, &status) != 0) throw std::system_error(errno, std::generic_category());
    const off_t position = lseek(fd, 0, SEEK_CUR);
    const off_t size = status.st_size;
    off_t at = position > 0 ? position : 0;
    if (at >= size) return std::nullopt;
    // Read, not mapped: a mapped file that another program cuts short ends
    // the process with SIGBUS where its pages are gone, while a read there
    // just finds the end early. The pieces are checked as a stream's are,
    // bytes counted from the reading position.
    Start();
    offset_ = static_cast<std::size_t>(at);
    constexpr std::size_t PieceSize = 1 << 20;
    const std::unique_ptr<char[]> piece(new char[PieceSize]);
    while (at < size) {
        const std::size_t wanted = std::min(PieceSize, static_cast<std::size_t>(size - at));
        const ssize_t got = pread(fd, piece.get(), wanted, at);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        if (got == 0) throw InputChanged();
        at += got;
        if (auto problem = CheckNext(std::string_view(piece.get(), static_cast<std::size_t>(got)))) return problem;
    }
    // Grown meanwhile, the file holds bytes the check did not see.
    if (fstat(fd, &status) != 0) throw std::system_error(errno, std::generic_category());
    if (status.st_size != size) throw InputChanged();
    return CheckNext({});
}

void InputCheck::Start() {
    offset_ = 0;
    ends_ = 0;
    carry_.clear();
}

std::optional<std::string> InputCheck::CheckNext(std::string_view piece) {
    if (piece.empty()) {
        // The end of the input: the bytes after its last record end.
        const std::string rest = std::exchange(carry_, {});
        return CheckPart(rest);
    }
    const std::size_t lastEnd = piece.rfind(recordEnd_);
    if (lastEnd == std::string_view::npos) {
        carry_.append(piece);
        return std::nullopt;
    }
    std::string_view whole = piece.substr(0, lastEnd + 1);
    if (!carry_.empty()) {
        // The record the pieces before began, up to its end in this one.
        const std::size_t end = whole.find(recordEnd_) + 1;
        carry_.append(whole.substr(0, end));
        const std::string record = std::exchange(carry_, {});
        if (auto problem = CheckPart(record)) return problem;
        whole.remove_prefix(end);
    }
    carry_.assign(piece.substr(lastEnd + 1));
    return CheckPart(whole);
}

std::optional<std::string> InputCheck::CheckPart(std::string_view bytes) {
    if (const auto invalid = check_.FirstInvalid(bytes)) return Problem(bytes, *invalid, offset_, ends_);
    ends_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), recordEnd_));
    offset_ += bytes.size();
    return std::nullopt;
}

std::string InputCheck::Problem(std::string_view bytes, std::size_t offset, std::size_t start,
                                std::size_t endsBefore) {
    const std::size_t number =
        endsBefore + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + offset, recordEnd_)) + 1;
    const std::size_t lineStart = bytes.rfind(recordEnd_, offset);
    const std::size_t from = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    const std::string_view line = bytes.substr(from, bytes.find(recordEnd_, offset) - from);
    return (recordEnd_ == '\n' ? "line " : "record ") + std::to_string(number) + ": not valid " +
           check_.Encoding() + " at byte " + std::to_string(start + offset + 1) + "; " + Hint(line);
}

std::string InputCheck::Hint(std::string_view line) const {
    if (SameCharset(check_.Encoding(), "UTF-8")) {
        if (!TextCheck("CP949").FirstInvalid(line)) return "if the file is in code page 949, add --encoding cp949";
        return "give the file's encoding with --encoding, such as --encoding cp949";
    }
    if (!TextCheck("UTF-8").FirstInvalid(line)) return "if the file is in UTF-8, add --encoding utf-8";
    return "check that --encoding names the file's encoding";
}
