// One run of `vantok encrypt` or `vantok decrypt` from its options: every
// input converted into the output, failures reported; --output's file
// replaced only when all of it converted.
#ifndef VANTOK_CLI_RUN_HPP
#define VANTOK_CLI_RUN_HPP

#include "options.hpp"

// Returns the exit status.
int RunConversion(const ToolOptions& options);

#endif  // VANTOK_CLI_RUN_HPP
