/*
 * Sends each input to the CSV or the line converter by the run's mode, and reports an input that
 * fails without ending the run.
 */
#include "conversion.hpp"

#include <optional>
#include <system_error>
#include <utility>

// Members are built in declaration order: report_ and jobs_ exist before context_ refers to them,
// and context_ exists before lines_ and csv_ take it.
Conversion::Conversion(vantok::text::RecordCipher& cipher, Output& output, ConversionOptions options,
                       Progress& progress)
    : options_(std::move(options)),
      report_(options_),
      jobs_(cipher),
      context_{jobs_, output, options_, progress, report_, nullptr, std::nullopt},
      lines_(context_),
      csv_(context_) {}

void Conversion::Input(int fd, const std::string& name) {
    try {
        if (options_.mode == RecordMode::Csv) csv_.Input(fd, name);
        else lines_.Input(fd, name);
    } catch (const InvalidInput& e) {
        report_.Invalid(name, e.what());
    } catch (const std::system_error& e) {
        report_.Unreadable(name, e.code().message());
    }
}
