// The path this processor runs, for the core and the charset alike: the
// fastest it supports, chosen on first use, unless UsePath says otherwise.
// The charset's kernels follow the core's choice, so one call forces both.
#ifndef VANTOK_CORE_PATH_IN_USE_HPP
#define VANTOK_CORE_PATH_IN_USE_HPP

#include <vantok/core/path_choice.hpp>

namespace vantok {

// The features this processor reports, as far as the operating system
// saves the registers they use.
CpuFeatures ProcessorFeatures();

// Whether this processor can run `path`: CanRun(path, ProcessorFeatures()).
bool IsSupported(Path path);

// The fastest path this processor can run, FastestPathFor(ProcessorFeatures()):
// the one in use unless UsePath says otherwise.
Path FastestPath();

// The path in use.
Path ActivePath();

// Makes `path` the one in use for every thread. Returns false, changing
// nothing, when the processor cannot run it.
bool UsePath(Path path);

}  // namespace vantok

#endif  // VANTOK_CORE_PATH_IN_USE_HPP
