// One run of `vantok encrypt` or `vantok decrypt` from its options: every
// input converted into the output, failures reported; --output's file
// replaced only when all of it converted.
#ifndef VANTOK_CLI_RUN_HPP
#define VANTOK_CLI_RUN_HPP

#include "options.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Returns the exit status.
int RunConversion(const ToolOptions& options);

// The bytes the inputs hold, when all are regular files; nothing for
// standard input, a pipe or a device, whose size is not known in advance.
std::optional<std::uint64_t> InputSize(const std::vector<std::string>& files);

#endif  // VANTOK_CLI_RUN_HPP
