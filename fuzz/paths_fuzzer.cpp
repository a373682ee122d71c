// Every instruction-set path this processor runs must match the scalar
// kernels on arbitrary input: enciphering the bytes as a plain text, and
// stretches of them as short texts side by side in a batch's lanes, and
// deciphering them as a cipher text with any padding count, junk characters
// and stray "=" included, and, up to their first zero byte, as the leading
// groups of a zero-terminated one.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vantok/core/base64.hpp>

#include "dispatch.hpp"
#include "kernels.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return -1;
    std::uint16_t key;
    std::memcpy(&key, data, sizeof key);
    const std::size_t padding = data[2] % 3;
    data += 3;
    size -= 3;

    const vantok::Kernels& scalar = vantok::KernelsOf(vantok::Path::Scalar);
    std::vector<char> expectedText(vantok::EncodedLength(size)), text(expectedText.size());
    const std::uint16_t expectedKey = scalar.encrypt(data, size, key, expectedText.data());

    const std::size_t groups = size / 4;
    const std::size_t n = groups == 0 ? 0 : 3 * groups - padding;
    const auto* chars = reinterpret_cast<const char*>(data);
    std::vector<std::uint8_t> expectedPlain(n), plain(n);
    const std::string terminated(chars, strnlen(chars, size));
    scalar.decrypt(chars, groups, key, expectedPlain.data(), n);

    // The bytes as lanes: lane i encrypts a stretch of them from byte i, as
    // long as byte i says (at most the longest a lane takes), keys from the
    // first of them.
    constexpr std::size_t lanes = vantok::BatchLanes;
    vantok::PlainLanes laneTexts;
    const std::size_t laneCount = size < lanes ? size : lanes;
    std::vector<std::vector<char>> expectedLanes(laneCount), laneOutputs(laneCount);
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
        const std::size_t longest = std::min(size - lane, vantok::LaneTextLimit);
        laneTexts.from[lane] = data + lane;
        laneTexts.sizes[lane] = data[lane] * longest / 255;
        laneTexts.keys[lane] = static_cast<std::uint16_t>(key + 257 * data[lane]);
        expectedLanes[lane].resize(vantok::EncodedLength(laneTexts.sizes[lane]));
        laneOutputs[lane].resize(expectedLanes[lane].size());
        scalar.encrypt(laneTexts.from[lane], laneTexts.sizes[lane], laneTexts.keys[lane],
                       expectedLanes[lane].data());
    }

    for (vantok::Path path : vantok::AllPaths) {
        if (!vantok::IsSupported(path)) continue;
        const vantok::Kernels& kernels = vantok::KernelsOf(path);
        if (kernels.encrypt(data, size, key, text.data()) != expectedKey) __builtin_trap();
        if (text != expectedText) __builtin_trap();
        kernels.decrypt(chars, groups, key, plain.data(), n);
        if (plain != expectedPlain) __builtin_trap();
        for (std::size_t lane = 0; lane < laneCount; ++lane) {
            std::fill(laneOutputs[lane].begin(), laneOutputs[lane].end(), '\0');
            laneTexts.to[lane] = laneOutputs[lane].data();
        }
        kernels.encryptLanes(laneTexts, laneCount);
        if (laneOutputs != expectedLanes) __builtin_trap();

        // Only groups the text goes on after, as the scalar kernel
        // deciphers them, with the register after them.
        std::uint16_t leadingKey = key;
        std::vector<std::uint8_t> leading(3 * groups), expectedLeading(3 * groups);
        const std::size_t taken = kernels.decryptLeading(terminated.c_str(), groups, &leadingKey, leading.data());
        if (taken > groups || (taken != 0 && 4 * taken >= terminated.size())) __builtin_trap();
        const std::uint16_t expectedLeadingKey =
            scalar.decrypt(chars, taken, key, expectedLeading.data(), 3 * taken);
        if (leadingKey != expectedLeadingKey) __builtin_trap();
        if (!std::equal(leading.begin(), leading.begin() + 3 * taken, expectedLeading.begin())) __builtin_trap();
    }
    return 0;
}
