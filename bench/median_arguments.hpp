// The benchmark programs' start: Google Benchmark reads the command line
// with each benchmark run five times and only the medians and spreads
// reported, unless the command line says otherwise (a later argument wins).
#ifndef VANTOK_BENCH_MEDIAN_ARGUMENTS_HPP
#define VANTOK_BENCH_MEDIAN_ARGUMENTS_HPP

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <vector>

// `more` adds further defaults of the same kind ("--benchmark_min_time=0.2").
// Returns false, having named them, when the command line holds arguments
// the library does not know.
inline bool InitializeWithMedians(int argc, char** argv, std::initializer_list<const char*> more = {}) {
    // Kept for the program's life: the library may hold on to its arguments.
    static std::vector<std::string> defaults;
    defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
    defaults.insert(defaults.end(), more.begin(), more.end());
    std::vector<char*> args{argv[0]};
    for (std::string& argument : defaults) args.push_back(argument.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

#endif  // VANTOK_BENCH_MEDIAN_ARGUMENTS_HPP
