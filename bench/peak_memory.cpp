#include "peak_memory.hpp"

#include <fstream>
#include <string>
#include <thread>

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
std::optional<std::size_t> StatusBytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1)) * 1024;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> PeakGrowth(const std::function<void()>& call) {
    // Writing 5 to clear_refs sets the peak back to the current size.
    std::ofstream("/proc/self/clear_refs") << "5" << std::flush;
    const auto before = StatusBytes("VmRSS");
    const auto resetPeak = StatusBytes("VmHWM");
    if (!before || !resetPeak || *resetPeak > *before + (1u << 20)) return std::nullopt;
    std::thread(call).join();
    const auto peak = StatusBytes("VmHWM");
    if (!peak) return std::nullopt;
    return *peak > *before ? *peak - *before : 0;
}
