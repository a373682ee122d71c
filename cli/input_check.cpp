#include "input_check.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
    const auto size = static_cast<std::size_t>(status.st_size);
    const std::size_t start = position > 0 ? static_cast<std::size_t>(position) : 0;
    if (start >= size) return std::nullopt;
    // Mapped, not read: the check reads the file where the page cache holds
    // it, and the run then reads it from there again.
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) throw std::system_error(errno, std::generic_category());
    madvise(mapped, size, MADV_SEQUENTIAL);
    const std::string_view bytes = std::string_view(static_cast<const char*>(mapped), size).substr(start);
    std::optional<std::string> problem;
    if (const auto invalid = check_.FirstInvalid(bytes)) problem = Problem(bytes, *invalid, start, 0);
    munmap(mapped, size);
    return problem;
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
