#include "output_target.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <system_error>

namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int MaxLinks = 40;

std::system_error SystemError(int error, const std::string& what) {
    return std::system_error(error, std::generic_category(), what);
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folder holding `path`, an absolute path without links; "/" for "/".
std::string Parent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Puts the parts of `path` before those still to be walked.
void Prepend(std::deque<std::string>& parts, std::string_view path) {
    std::deque<std::string> added;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) added.emplace_back(part);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    parts.insert(parts.begin(), added.begin(), added.end());
}

std::string ReadLink(const std::string& path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) throw SystemError(errno, "cannot read the symbolic link " + path);
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// Whether `folder` lists this process's open descriptors, as /proc/self/fd
// (and /dev/fd, a link to it) does. Its entries look like links to the
// files the descriptors have open; following one would replace that file
// instead of writing to the descriptor, which may append to it or be one
// part of a longer output.
bool IsOwnDescriptorFolder(const std::string& folder) {
    struct stat seen{};
    if (stat(folder.c_str(), &seen) != 0) return false;
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat descriptors{};
        if (stat(own, &descriptors) == 0 && descriptors.st_dev == seen.st_dev && descriptors.st_ino == seen.st_ino) {
            return true;
        }
    }
    return false;
}

std::optional<int> DescriptorNumber(std::string_view text) {
    int number = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || number < 0) return std::nullopt;
    return number;
}

// The kernel's protected_symlinks rule: in a sticky folder that anyone may
// write to, such as /tmp, a link is followed only when it belongs to the
// user following it or to the folder's owner. Anyone could have put any
// other link there, pointing at a file of the user's.
bool MayFollow(const struct stat& link, const std::string& folder) {
    struct stat parent{};
    if (stat(folder.c_str(), &parent) != 0) throw SystemError(errno, "cannot look up " + folder);
    constexpr mode_t StickyWorldWritable = S_ISVTX | S_IWOTH;
    if ((parent.st_mode & StickyWorldWritable) != StickyWorldWritable) return true;
    return link.st_uid == geteuid() || link.st_uid == parent.st_uid;
}

}  // namespace

OutputTarget ResolveOutputTarget(const std::string& name) {
    OutputTarget target{name, std::nullopt, "/", "", std::nullopt};
    std::string folder = "/";
    if (name.front() != '/') {
        char* current = getcwd(nullptr, 0);
        if (current == nullptr) throw SystemError(errno, "cannot find the current folder");
        folder = current;
        std::free(current);
    }
    // A name ending in "/" stands for a folder, as open(2) reads it: a file
    // there is "not a folder", never written.
    const bool folderOnly = name.back() == '/';
    std::deque<std::string> parts;
    Prepend(parts, name);
    int links = 0;
    bool lastFromLink = false;  // whether the last part is a link's target
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            folder = Parent(folder);
            continue;
        }
        if (parts.empty() && IsOwnDescriptorFolder(folder)) {
            const std::optional<int> descriptor = DescriptorNumber(part);
            if (!descriptor || fcntl(*descriptor, F_GETFD) == -1) throw SystemError(EBADF, "cannot write to " + name);
            target.descriptor = descriptor;
            return target;
        }
        const std::string path = Join(folder, part);
        struct stat seen{};
        if (lstat(path.c_str(), &seen) != 0) {
            if (errno != ENOENT || !parts.empty() || folderOnly) throw SystemError(errno, "cannot write to " + path);
            if (lastFromLink) {
                throw OutputRefused(name + " is a symbolic link to " + path + ", which does not exist");
            }
            target.folder = folder;
            target.file = part;
            return target;
        }
        if (S_ISLNK(seen.st_mode)) {
            if (++links > MaxLinks) throw OutputRefused(name + ": too many levels of symbolic links");
            if (!MayFollow(seen, folder)) {
                throw OutputRefused(name + ": " + path +
                                    " is a symbolic link of another user in a sticky folder anyone may write to;"
                                    " it is not followed");
            }
            const std::string link = ReadLink(path);
            if (parts.empty()) lastFromLink = true;
            if (link.front() == '/') folder.assign(1, '/');  // not = "/": a wrong -Wrestrict warning of GCC 12
            Prepend(parts, link);
            continue;
        }
        if (parts.empty() && !(folderOnly && S_ISDIR(seen.st_mode))) {
            if (folderOnly) throw SystemError(ENOTDIR, "cannot write to " + name);
            target.folder = folder;
            target.file = part;
            target.existing = seen;
            return target;
        }
        if (!S_ISDIR(seen.st_mode)) throw SystemError(ENOTDIR, "cannot write to " + name);
        folder = path;
    }
    // The name ends in a folder: "/", ".", "..".
    throw SystemError(EISDIR, "cannot write to " + folder);
}
