#include "base64.hpp"

#include <algorithm>
#include <cassert>
#include <string>

#include <vantok/exception.hpp>

#include "kernels.hpp"

namespace vantok {
namespace {

// How many bytes the last group gives: its third character "=" means one
// (whatever the fourth is), else its fourth character "=" means two.
constexpr std::size_t LastGroupByteCount(std::string_view lastGroup) {
    if (lastGroup[2] == '=') return 1;
    if (lastGroup[3] == '=') return 2;
    return 3;
}

}  // namespace

void EncodeBase64(std::span<const std::uint8_t> bytes, std::span<char> text) {
    assert(text.size() == EncodedLength(bytes.size()));
    scalar::Encode(bytes.data(), bytes.size(), text.data());
}

std::size_t DecodedLength(std::string_view text) {
    if (text.size() % 4 != 0) throw Exception(std::string(IncorrectFormatMessage));
    if (text.empty()) return 0;
    return (text.size() / 4 - 1) * 3 + LastGroupByteCount(text.substr(text.size() - 4));
}

void DecodeBase64(std::string_view text, std::span<std::uint8_t> bytes) {
    if (text.empty()) return;
    assert(bytes.size() == DecodedLength(text));
    // Each group is read whole before its bytes are written, and the bytes
    // land before the group's own characters, so decoding in place is safe.
    const std::size_t fullGroups = text.size() / 4 - 1;
    scalar::DecodeGroups(text.data(), fullGroups, bytes.data());
    std::uint8_t last[3];
    scalar::DecodeGroups(text.data() + 4 * fullGroups, 1, last);
    const std::size_t lastCount = LastGroupByteCount(text.substr(4 * fullGroups));
    std::copy_n(last, lastCount, bytes.data() + 3 * fullGroups);
}

}  // namespace vantok
