// vantok: encrypts and decrypts texts in the Vantok format from the command
// line: texts given as options, or the records of files and standard input;
// `vantok find-key` looks for a lost key.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <variant>

#include <vantok/core/cpu_choice.hpp>

#include "find_key.hpp"
#include "options.hpp"
#include "run.hpp"

namespace {

// Keeps a closed standard stream closed to the program: /dev/null is opened
// on its number the wrong way round, so that no file opened later (a
// character set module, say) takes that number and is read or written in
// its place, while reading or writing the stream still fails with EBADF.
void HoldClosedStandardStreams() {
    const int wrongWay[] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = open("/dev/null", wrongWay[fd]);
        if (held != -1 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
    // The path VANTOK_CPU names, for the whole run; a run on a path it
    // cannot have is refused before anything is read.
    if (const std::string refusal = vantok::UsePathOfEnvironment(); !refusal.empty()) {
        std::cerr << "vantok: " << refusal << '\n';
        return 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "find-key") == 0) return FindKeyCommand(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "help") == 0) return HelpCommand(argc - 1, argv + 1);
    auto options = ParseToolOptions(argc, argv);
    if (const int* status = std::get_if<int>(&options)) return *status;
    return RunConversion(std::get<ToolOptions>(options));
}
