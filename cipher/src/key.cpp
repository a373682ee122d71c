#include <vantok/core/key.hpp>

#include <charconv>

namespace vantok {

std::optional<std::int32_t> KeyFromText(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    // Digits only: from_chars would also take a sign of its own.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return KeyFromInteger(negative ? -magnitude : magnitude);
}

}  // namespace vantok
