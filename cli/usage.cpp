/*
 * Reports usage errors with a pointer to the command's help, and writes help or version text,
 * turning a failed write into ExitFailure.
 */
#include "usage.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>

int UsageError(const std::string& message, std::string_view command) {
    std::cerr << "vantok: " << message << "\nTry '" << command << " --help' for more information.\n";
    return ExitUsage;
}

int Show(const char* text) {
    std::cout << text << std::flush;
    // The flush makes a failed write show in the stream state before this check.
    if (std::cout) return ExitSuccess;
    std::cerr << "vantok: cannot write the output: " << std::strerror(errno) << '\n';
    return ExitFailure;
}
