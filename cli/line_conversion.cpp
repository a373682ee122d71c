#include "line_conversion.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <utility>

#include "record_reader.hpp"

void LineConversion::Text(std::string_view text, std::size_t number) {
    const std::string where = "text " + std::to_string(number);
    try {
        std::optional<std::string> error;
        if (auto failure = c_.cipher.Run(text, result_)) error = FailureReport::Why(*failure);
        else error = c_.ResultProblem(result_);
        if (error) {
            c_.report.Record(where, *error);
            c_.output.Write(c_.report.FailedText(text));
        } else {
            c_.output.Write(result_);
        }
        c_.output.Put(c_.options.mode == RecordMode::Null ? '\0' : '\n');
    } catch (const std::bad_alloc&) {
        c_.report.OutOfMemory(where);
    }
}

void LineConversion::Input(int fd, const std::string& name) {
    const bool lines = c_.options.mode == RecordMode::Lines;
    // Records are collected as views into the reader's buffer and
    // converted together: before every read that refills the buffer (and
    // may wait for input, so a person typing sees each result at once), and
    // whenever enough have gathered.
    constexpr std::size_t MostAtOnce = 4096;
    ClearBatch();
    std::size_t number = 0;
    RecordReader input(fd, lines ? '\n' : '\0', [&] {
        RunBatch(name);
        if (!c_.GoingOn()) throw StoppedBeforeRead{};
        c_.output.Flush();
    });
    c_.CheckAsRead(fd, input);
    try {
        std::string_view record;
        bool ended = false;
        bool plain = false;
        while (c_.GoingOn()) {
            if (!input.NextView(record, ended, plain)) break;
            ++number;
            // A line of a file with Windows line breaks ends with CR LF: the
            // CR belongs to the line break, not to the text, and its result
            // ends with CR LF again.
            const bool crlf = lines && ended && !record.empty() && record.back() == '\r';
            if (crlf) record.remove_suffix(1);
            if (views_.empty()) firstNumber_ = number;
            // The reader saw which records may hold a byte the cipher
            // refuses: only those are looked at again.
            if (!plain) suspects_.push_back(views_.size());
            views_.push_back(record);
            crlf_.push_back(crlf);
            if (views_.size() == MostAtOnce) RunBatch(name);
        }
        RunBatch(name);
    } catch (const StoppedBeforeRead&) {
    } catch (const std::bad_alloc&) {
        // Where the conversion stopped: the first record not written.
        const std::size_t at = views_.empty() ? number + 1 : firstNumber_;
        ClearBatch();
        c_.report.OutOfMemory(FailureReport::Where(name, (lines ? "line " : "record ") + std::to_string(at)));
    } catch (...) {
        // A read error: the records before it are converted and written.
        ClearBatch();
        throw;
    }
}

std::string LineConversion::BatchWhere(const std::string& name, std::size_t i) const {
    const char* const kind = c_.options.mode == RecordMode::Lines ? "line " : "record ";
    return FailureReport::Where(name, kind + std::to_string(firstNumber_ + i));
}

void LineConversion::RunBatch(const std::string& name) {
    if (views_.empty()) return;
    const bool lines = c_.options.mode == RecordMode::Lines;
    if (c_.cipher.Encrypts() && !c_.resultCheck) return EncryptInPlace(name);
    c_.cipher.RunBatch(views_, results_, suspects_);
    // Results none of which failed, and all valid in the file's encoding
    // where they are checked, are written without looking at them one by one.
    if (results_.failures.empty() && c_.GoingOn() &&
        (!c_.resultCheck || c_.resultCheck->ValidTexts(results_.bytes, results_.offsets) == views_.size())) {
        return WriteResults();
    }
    // Results and failures in record order, as one record at a time would
    // give them; a strict run stops at its first failure.
    auto failure = results_.failures.begin();
    std::size_t checked = 0;  // the results before it pass the check
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < views_.size() && c_.GoingOn(); ++i) {
        bytes += views_[i].size() + 1 + crlf_[i];
        const std::string_view result =
            std::string_view(results_.bytes).substr(results_.offsets[i], results_.offsets[i + 1] - results_.offsets[i]);
        std::optional<std::string> error;
        if (failure != results_.failures.end() && failure->first == i) {
            error = FailureReport::Why(failure->second);
            ++failure;
        } else if (c_.resultCheck && i >= checked) {
            // The results from this one on checked at once, up to the first
            // that fails the check.
            checked = i + c_.resultCheck->ValidTexts(results_.bytes, std::span(results_.offsets).subspan(i));
            if (checked == i) error = c_.ResultProblem(result);
        }
        if (error) {
            c_.report.Record(BatchWhere(name, i), *error);
            c_.output.Write(c_.report.FailedText(views_[i]));
        } else {
            c_.output.Write(result);
        }
        if (crlf_[i]) c_.output.Put('\r');
        c_.output.Put(lines ? '\n' : '\0');
    }
    c_.progress.Advance(views_.size(), bytes);
    ClearBatch();
}

void LineConversion::WriteResults() {
    const char end = c_.options.mode == RecordMode::Lines ? '\n' : '\0';
    const std::size_t count = views_.size();
    std::uint64_t bytes = count;
    std::size_t total = results_.offsets[count] + count;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += views_[i].size() + crlf_[i];
        total += crlf_[i];
    }
    // Results are mostly short: copied 32 bytes at a time, not by a call
    // for each, as far as the results and the room reach; the bytes copied
    // past a result are written over next.
    constexpr std::size_t Chunk = 32;
    char* at = c_.output.Room(total + Chunk);
    const char* const results = results_.bytes.data();
    const std::size_t resultsSize = results_.bytes.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = results_.offsets[i];
        const std::size_t size = results_.offsets[i + 1] - from;
        if (from + size + Chunk <= resultsSize) {
            for (std::size_t done = 0; done < size; done += Chunk) std::memcpy(at + done, results + from + done, Chunk);
        } else {
            std::memcpy(at, results + from, size);
        }
        at += size;
        if (crlf_[i]) *at++ = '\r';
        *at++ = end;
    }
    c_.output.Added(total);
    c_.progress.Advance(count, bytes);
    ClearBatch();
}

void LineConversion::EncryptInPlace(const std::string& name) {
    const bool lines = c_.options.mode == RecordMode::Lines;
    if (!c_.GoingOn()) {
        ClearBatch();
        return;
    }
    const std::size_t count = views_.size();
    std::vector<std::pair<std::size_t, vantok::text::Failure>>& failures = results_.failures;
    c_.cipher.CheckForEncrypt(views_, suspects_, sizes_, failures);
    // A failed record's place holds what is written for it instead.
    for (const auto& [i, failure] : failures) sizes_[i] = c_.report.FailedText(views_[i]).size();
    std::size_t total = count;
    for (std::size_t i = 0; i < count; ++i) total += sizes_[i] + crlf_[i];
    char* const start = c_.output.Room(total);
    char* at = start;
    places_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        places_[i] = at;
        at += sizes_[i];
        if (crlf_[i]) *at++ = '\r';
        *at++ = lines ? '\n' : '\0';
    }
    c_.cipher.EncryptChecked(places_);
    // Failures in record order, as one record at a time would give them; a
    // strict run stops at its first, which is written with its line end.
    std::size_t done = count;
    for (const auto& [i, failure] : failures) {
        c_.report.Record(BatchWhere(name, i), FailureReport::Why(failure));
        const std::string_view text = c_.report.FailedText(views_[i]);
        std::copy(text.begin(), text.end(), places_[i]);
        if (c_.report.Stopped()) {
            done = i + 1;
            break;
        }
    }
    const char* const end = done < count ? places_[done] : at;
    c_.output.Added(static_cast<std::size_t>(end - start));
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < done; ++i) bytes += views_[i].size() + 1 + crlf_[i];
    c_.progress.Advance(count, bytes);
    ClearBatch();
}
