// How many processors this process may run on, as nproc counts them: those
// of its CPU affinity mask, not all the machine has.
#ifndef VANTOK_CLI_PROCESSORS_HPP
#define VANTOK_CLI_PROCESSORS_HPP

#include <cstddef>

std::size_t Processors();

#endif  // VANTOK_CLI_PROCESSORS_HPP
