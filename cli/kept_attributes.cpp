#include "kept_attributes.hpp"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <sys/acl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

std::system_error SystemError(int error, const std::string& what) {
    return std::system_error(error, std::generic_category(), what);
}

// Whether `error` says that the file system holds no such things.
bool Unsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

void KeepAcl(const std::string& from, int to) {
    const acl_t acl = acl_get_file(from.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr) {
        // Without ACLs on the file system, the mode already given is all.
        if (Unsupported(errno)) return;
        throw SystemError(errno, "cannot read the ACL of " + from);
    }
    // Given even when it says no more than the mode: it then takes the place
    // of the entries the new file inherited from its folder's default ACL.
    const bool extended = acl_equiv_mode(acl, nullptr) != 0;
    const int result = acl_set_fd(to, acl);
    const int error = errno;
    acl_free(acl);
    if (result != 0 && (extended || !Unsupported(error))) {
        throw SystemError(error, "cannot give the replacing file the ACL of " + from);
    }
}

// Reads what a *xattr call that takes a buffer and its size gives, growing
// the buffer as long as it is too small. Returns false when the file system
// has no extended attributes.
template <typename Call>
bool ReadAll(std::vector<char>& bytes, const std::string& what, Call call) {
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) {
            if (Unsupported(errno)) return false;
            throw SystemError(errno, what);
        }
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t got = call(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) throw SystemError(errno, what);
    }
}

// Whether the attribute `name` is copied: not when /etc/xattr.conf says to
// skip it or that it stands for permissions (the ACL's), nor the kernel's
// own (system.*) or the security modules' (security.*).
bool Kept(const char* name) {
    const std::string_view view(name);
    return attr_copy_action(name, nullptr) == 0 && !view.starts_with("system.") && !view.starts_with("security.");
}

void KeepExtendedAttributes(const std::string& from, int to) {
    std::vector<char> names;
    const auto list = [&from](char* buffer, std::size_t size) { return llistxattr(from.c_str(), buffer, size); };
    if (!ReadAll(names, "cannot list the extended attributes of " + from, list)) return;
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::string_view(names.data() + at).size() + 1) {
        const char* name = names.data() + at;
        if (!Kept(name)) continue;
        const std::string what = std::string("the extended attribute ") + name + " of " + from;
        const auto get = [&from, name](char* buffer, std::size_t size) {
            return lgetxattr(from.c_str(), name, buffer, size);
        };
        ReadAll(value, "cannot read " + what, get);
        if (fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
            throw SystemError(errno, "cannot give the replacing file " + what);
        }
    }
}

}  // namespace

void KeepAttributes(const std::string& from, int to) {
    KeepAcl(from, to);
    KeepExtendedAttributes(from, to);
}
