// Every instruction-set path this processor runs must match the scalar
// kernels on arbitrary input: enciphering the bytes as a plain text, and
// as lanes of a batch, and deciphering them as a cipher text with any
// padding count, junk characters and stray "=" included.
#include <cstdint>
#include <cstring>
#include <vector>

#include <vantok/core/base64.hpp>

#include "dispatch.hpp"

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
    scalar.decrypt(chars, groups, key, expectedPlain.data(), n);

    // The bytes as lanes: as many whole steps as they fill, keys from the
    // first of them.
    constexpr std::size_t lanes = vantok::BatchLanes;
    const std::size_t steps = size / lanes;
    std::uint16_t expectedKeys[lanes], keys[lanes];
    for (std::size_t lane = 0; lane < lanes; ++lane)
        expectedKeys[lane] = static_cast<std::uint16_t>(key + 257 * (lane < size ? data[lane] : lane));
    std::vector<std::uint8_t> expectedLanes(steps * lanes), laneBytes(steps * lanes);
    std::uint16_t laneKeys[lanes];
    std::memcpy(laneKeys, expectedKeys, sizeof laneKeys);
    scalar.encipherLanes(data, steps, expectedKeys, expectedLanes.data());

    for (vantok::Path path : vantok::AllPaths) {
        if (!vantok::IsSupported(path)) continue;
        const vantok::Kernels& kernels = vantok::KernelsOf(path);
        if (kernels.encrypt(data, size, key, text.data()) != expectedKey) __builtin_trap();
        if (text != expectedText) __builtin_trap();
        kernels.decrypt(chars, groups, key, plain.data(), n);
        if (plain != expectedPlain) __builtin_trap();
        std::memcpy(keys, laneKeys, sizeof keys);
        kernels.encipherLanes(data, steps, keys, laneBytes.data());
        if (laneBytes != expectedLanes) __builtin_trap();
        if (std::memcmp(keys, expectedKeys, sizeof keys) != 0) __builtin_trap();
    }
    return 0;
}
