// Google Benchmark's console output, followed by a table that sets each
// path's Encrypt and Decrypt against the plain implementation and the bare
// register chain, from the medians of the same run.
#ifndef VANTOK_BENCH_SUMMARY_REPORTER_HPP
#define VANTOK_BENCH_SUMMARY_REPORTER_HPP

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // `paths` name the rows, in the order they are shown; each has
    // benchmarks "Encrypt/<path>" and "Decrypt/<path>" over `sizes`.
    SummaryReporter(std::vector<std::string> paths, std::vector<std::size_t> sizes);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    // Bytes per second of a benchmark at a size, or 0 if it did not run.
    double Rate(const std::string& name, std::size_t size) const;

    std::vector<std::string> paths_;
    std::vector<std::size_t> sizes_;
    std::map<std::pair<std::string, std::string>, double> secondsPerCall_;
};

#endif  // VANTOK_BENCH_SUMMARY_REPORTER_HPP
