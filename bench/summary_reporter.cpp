/*
 * Extends Google Benchmark's console reporter. ReportRuns records each benchmark's seconds per
 * call, keyed by function name and argument string, taken from its median aggregate or from its
 * lone run. Finalize then prints a Markdown table of rates: for each size, each path's Encrypt and
 * Decrypt are set against the "plain" and "BareChain" rates of that size, followed by rows for
 * plain, the bare chain and Memcpy. A benchmark missing from the records reads as rate 0, and its
 * cells print as "-" or stay blank.
 */
#include "summary_reporter.hpp"

#include <cstdio>

namespace {

// The shifts truncate: 1536 bytes gives "1 KiB", and 3 MiB plus one byte gives "3 MiB".
std::string SizeName(std::size_t size) {
    if (size >= (1u << 20)) return std::to_string(size >> 20) + " MiB";
    if (size >= (1u << 10)) return std::to_string(size >> 10) + " KiB";
    return std::to_string(size) + " B";
}

std::string Figure(double rate) {
    if (rate <= 0) return "-";
    char text[32];
    // Bytes per second over 1e6, rounded to a whole number: 2.5e9 B/s prints "2500".
    std::snprintf(text, sizeof text, "%.0f", rate / 1e6);
    return text;
}

std::string Ratio(double numerator, double denominator) {
    if (numerator <= 0 || denominator <= 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f×", numerator / denominator);
    return text;
}

}  // namespace

SummaryReporter::SummaryReporter(std::vector<std::string> paths, std::vector<std::size_t> sizes)
    : paths_(std::move(paths)), sizes_(std::move(sizes)) {}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        // With repetitions, the median; without, the one run.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // With repetitions, the individual iterations arrive too; they are skipped so that only
        // the median is kept.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!median && !single) continue;
        secondsPerCall_[{run.run_name.function_name, run.run_name.args}] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
}

double SummaryReporter::Rate(const std::string& name, std::size_t size) const {
    // This finds a record only when the run's argument string is the size written in decimal.
    const auto found = secondsPerCall_.find({name, std::to_string(size)});
    return found == secondsPerCall_.end() || found->second <= 0 ? 0 : size / found->second;
}

void SummaryReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf(
        "\nMB/s of plain text (medians); ratios to the plain implementation and to the\n"
        "bare register chain, measured in this run.\n\n");
    std::printf(
        "| text | path | Encrypt MB/s | Encrypt × plain | Encrypt ÷ bare chain "
        "| Decrypt MB/s | Decrypt × plain |\n");
    std::printf("|---|---|--:|--:|--:|--:|--:|\n");
    for (std::size_t size : sizes_) {
        const double plainEncrypt = Rate("Encrypt/plain", size);
        const double plainDecrypt = Rate("Decrypt/plain", size);
        const double chain = Rate("BareChain", size);
        for (const std::string& path : paths_) {
            const double encrypt = Rate("Encrypt/" + path, size);
            const double decrypt = Rate("Decrypt/" + path, size);
            // A path with no run at this size gets no row.
            if (encrypt <= 0 && decrypt <= 0) continue;
            std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", SizeName(size).c_str(),
                        path.c_str(), Figure(encrypt).c_str(), Ratio(encrypt, plainEncrypt).c_str(),
                        Ratio(encrypt, chain).c_str(), Figure(decrypt).c_str(),
                        Ratio(decrypt, plainDecrypt).c_str());
        }
        if (plainEncrypt > 0 || plainDecrypt > 0) {
            // The plain row's ratio goes in the bare-chain column, and its own × plain cells stay
            // empty.
            std::printf("| %s | plain | %s | | %s | %s | |\n", SizeName(size).c_str(),
                        Figure(plainEncrypt).c_str(), Ratio(plainEncrypt, chain).c_str(),
                        Figure(plainDecrypt).c_str());
        }
        if (chain > 0)
            std::printf("| %s | bare chain | %s | | | | |\n", SizeName(size).c_str(),
                        Figure(chain).c_str());
        const double copy = Rate("Memcpy", size);
        if (copy > 0)
            std::printf("| %s | memcpy | %s | | | | |\n", SizeName(size).c_str(),
                        Figure(copy).c_str());
    }
    std::fflush(stdout);
}
