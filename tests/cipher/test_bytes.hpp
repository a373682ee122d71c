// Small conversions shared by the cipher tests.
#ifndef VANTOK_TESTS_TEST_BYTES_HPP
#define VANTOK_TESTS_TEST_BYTES_HPP

#include <cstdint>
#include <random>
#include <span>
#include <string>

namespace vantok::test {

// The span views the string's own bytes and stays valid only while the string is neither destroyed
// nor resized.
inline std::span<const std::uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline std::span<std::uint8_t> AsWritableBytes(std::string& s) {
    return {reinterpret_cast<std::uint8_t*>(s.data()), s.size()};
}

// `length` random bytes from [lowest, 255].
inline std::string RandomBytes(std::mt19937& rng, std::size_t length, int lowest = 0) {
    // The distribution is drawn over int because uniform_int_distribution is not defined for char
    // types. Setting lowest to 128 gives only bytes from 128 to 255.
    std::uniform_int_distribution<int> byte(lowest, 255);
    std::string s(length, '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    return s;
}

}  // namespace vantok::test

#endif  // VANTOK_TESTS_TEST_BYTES_HPP
