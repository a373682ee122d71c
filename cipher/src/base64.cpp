#include <vantok/core/base64.hpp>

#include <algorithm>
#include <cassert>
#include <string>

#include <vantok/exception.hpp>

#include "kernels.hpp"

namespace vantok {

void EncodeBase64(std::span<const std::uint8_t> bytes, std::span<char> text) {
    assert(text.size() == EncodedLength(bytes.size()));
    scalar::Encode(bytes.data(), bytes.size(), text.data());
}

void ThrowIncorrectFormat() {
    throw Exception(std::string(IncorrectFormatMessage));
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
