// Not in dispatch.cpp: a file of its own, so that libVantok.so, which never
// calls it, links none of it and reads no environment.
#include <vantok/core/cpu_choice.hpp>

#include <cstdlib>

#include <vantok/core/path_in_use.hpp>

namespace vantok {

// Looks for the path whose name is `value`. If that path needs features the processor lacks, there
// is no path and the refusal names each lacking feature, taken from the set bits of
// FeaturesNeededBy(path) & ~available. An unknown name gets a refusal that lists every path.
CpuChoice ChoosePathNamed(std::string_view value, CpuFeatures available) {
    const std::string setting = std::string(CpuVariable) + "=" + std::string(value);
    for (const Path path : AllPaths) {
        if (value != PathName(path)) continue;
        const CpuFeatures lacking = FeaturesNeededBy(path) & ~available;
        // An empty refusal marks success.
        if (lacking == 0) return {path, ""};
        std::string names;
        for (std::size_t bit = 0; bit < FeatureNames.size(); ++bit) {
            if ((lacking >> bit & 1) == 0) continue;
            names += names.empty() ? "" : ", ";
            names += FeatureNames[bit];
        }
        return {std::nullopt, setting + ": this processor cannot run the " + PathName(path) + " path: it lacks " + names};
    }
    std::string paths;
    for (const Path path : AllPaths) {
        paths += paths.empty() ? "" : ", ";
        paths += PathName(path);
    }
    return {std::nullopt, setting + ": no such path; the paths are " + paths};
}

// If the variable is unset or empty, the active path stays as it is and "" is returned. Otherwise
// the path changes only when ChoosePathNamed accepts the name, and any refusal is returned for the
// caller to report.
std::string UsePathOfEnvironment() {
    const char* value = std::getenv(CpuVariable);
    if (value == nullptr || *value == '\0') return "";
    const CpuChoice choice = ChoosePathNamed(value, ProcessorFeatures());
    if (choice.path) UsePath(*choice.path);
    return choice.refusal;
}

}  // namespace vantok
