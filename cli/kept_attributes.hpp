// What a replaced file keeps besides its mode and owner: its access ACL and
// its extended attributes, copied onto the file that takes its place, as
// they would stay on a file rewritten in place (`> FILE`).
#ifndef VANTOK_CLI_KEPT_ATTRIBUTES_HPP
#define VANTOK_CLI_KEPT_ATTRIBUTES_HPP

#include <string>

// Gives the file open as `to` the access ACL and the extended attributes of
// the file at `from`, a path without symbolic links. Attributes that stand
// for permissions are carried by the ACL; those that /etc/xattr.conf says
// to skip, the kernel's own, and the security modules' (labels,
// capabilities, hashes of the contents), which the new file has its own
// of, are left out. Throws std::system_error when one cannot be read or
// given.
void KeepAttributes(const std::string& from, int to);

#endif  // VANTOK_CLI_KEPT_ATTRIBUTES_HPP
