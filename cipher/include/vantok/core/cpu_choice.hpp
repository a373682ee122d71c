// VANTOK_CPU: the path a program is to run, for the core and the charset
// alike, named as PathName names it (scalar, avx2, avx512). The programs
// that link the core (the tool, the Python module, the database
// extensions) apply it once at their start; libVantok.so itself reads no
// environment and always runs the fastest path the processor has.
#ifndef VANTOK_CORE_CPU_CHOICE_HPP
#define VANTOK_CORE_CPU_CHOICE_HPP

#include <optional>
#include <string>
#include <string_view>

#include <vantok/core/path_choice.hpp>

namespace vantok {

inline constexpr const char* CpuVariable = "VANTOK_CPU";

// What VANTOK_CPU set to `value` gives on a processor with `available`
// features: the path it names, or else why it is refused, as a message that
// names the value and the paths there are (a name of none) or the features
// the processor lacks (a path it cannot run).
struct CpuChoice {
    std::optional<Path> path;
    std::string refusal;
};
CpuChoice ChoosePathNamed(std::string_view value, CpuFeatures available);

// Reads VANTOK_CPU and makes the path it names the one in use. Unset or
// empty leaves the fastest path; a value that is refused changes nothing and
// gives the refusal, which the program reports; otherwise gives "".
std::string UsePathOfEnvironment();

}  // namespace vantok

#endif  // VANTOK_CORE_CPU_CHOICE_HPP
