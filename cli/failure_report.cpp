#include "failure_report.hpp"

#include <iostream>

std::string FailureReport::Where(const std::string& name, const std::string& position) {
    return name.empty() ? position : name + ": " + position;
}

std::string FailureReport::Why(const vantok::text::Failure& failure) {
    if (failure.kind == vantok::text::Failure::Kind::LineInText) return failure.message + " (use --null)";
    return failure.message;
}

void FailureReport::Record(const std::string& where, const std::string& message) {
    std::cerr << "vantok: " << where << ": " << message << '\n';
    recordFailed_ = true;
    if (strict_) stopped_ = true;
}

void FailureReport::Unopened(const std::string& name, const std::string& why) {
    std::cerr << "vantok: " << name << ": " << why << '\n';
    inputFailed_ = true;
    if (strict_) stopped_ = true;
}

void FailureReport::Unreadable(const std::string& name, const std::string& why) {
    std::cerr << "vantok: " << (name.empty() ? "cannot read the input" : name + ": cannot read") << ": " << why
              << '\n';
    inputFailed_ = true;
    if (strict_) stopped_ = true;
}

void FailureReport::Invalid(const std::string& name, const std::string& problem) {
    std::cerr << "vantok: " << Where(name.empty() ? "standard input" : name, problem) << '\n';
    inputInvalid_ = true;
    stopped_ = true;
}

void FailureReport::OutOfMemory(const std::string& where) {
    std::cerr << "vantok: " << where << ": out of memory; stopped here\n";
    stopped_ = true;
}

void FailureReport::ColumnsUnresolved(const std::string& name, const std::string& message) {
    Unopened(name.empty() ? "standard input" : name, message + "; nothing of it was written");
    columnsUnresolved_ = true;
}

std::string_view FailureReport::FailedText(std::string_view record) const {
    if (keepFailed_) return record;
    // The failure marker: a zero byte on its own line, which no result can
    // hold; for zero-terminated records, an empty record.
    if (lines_) return std::string_view("", 1);
    return {};
}
