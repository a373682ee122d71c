// What the name given to --output stands for: a descriptor this process
// already has open (/dev/stdout, /dev/fd/N), or a file, existing or new, in
// a folder. Symbolic links are followed one at a time, with the rule the
// kernel's protected_symlinks setting applies, since vantok resolves the
// name itself and the kernel never sees the links it follows.
#ifndef VANTOK_CLI_OUTPUT_TARGET_HPP
#define VANTOK_CLI_OUTPUT_TARGET_HPP

#include <sys/stat.h>

#include <optional>
#include <stdexcept>
#include <string>

// An output that vantok will not write, though it could: a link another
// user planted, a link to nothing, a file that would change owner.
class OutputRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OutputTarget {
    std::string name;                // as given, for messages
    std::optional<int> descriptor;   // set when the name is an open descriptor
    std::string folder;              // otherwise: the folder holding the file,
    std::string file;                // with no symbolic link on the way,
    std::optional<struct stat> existing;  // and the file, if there is one

    // The file's path, free of symbolic links.
    std::string Path() const { return folder == "/" ? "/" + file : folder + "/" + file; }
};

// Throws OutputRefused for a link that must not be followed, a link to
// nothing or a loop of links, and std::system_error when a folder on the
// way cannot be looked up or a named descriptor is not open.
OutputTarget ResolveOutputTarget(const std::string& name);

#endif  // VANTOK_CLI_OUTPUT_TARGET_HPP
