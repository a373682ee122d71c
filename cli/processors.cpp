/*
 * Counts the CPUs this process's affinity mask allows, never fewer than one.
 */
#include "processors.hpp"

#include <sched.h>

#include <algorithm>

std::size_t Processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}
