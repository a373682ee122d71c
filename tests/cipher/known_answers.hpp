// Cipher texts computed by an independent transcription of the algorithm,
// not by this library: keys whose bit 15 is set and keys beyond 16 bits, on
// texts with bytes from 128 up whose lengths leave one and two bytes in the
// last group, and one long text that runs through every kernel's vectors.
#ifndef VANTOK_TESTS_KNOWN_ANSWERS_HPP
#define VANTOK_TESTS_KNOWN_ANSWERS_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace vantok::test {

struct KnownAnswer {
    std::string text;
    std::int32_t key;
    std::string cipher;
};

inline const std::vector<KnownAnswer>& KnownAnswers() {
    static const std::string shortText = "\xc7\xd1\xb1\xb9\xbe\xee!";  // 7 bytes
    static const std::string longText =                                  // 44 bytes
        "\xc5\xb0 0x8000: \xb0\xa1\xb3\xaa\xb4\xd9\xb6\xf3\xb8\xb6\xb9\xd9\xbb\xe7 & ABC xyz 123 "
        "~\xb3\xa1!";
    static const std::vector<KnownAnswer> answers = {
        {shortText, 0x8000, "R4vJWaIkIw=="},
        {shortText, 0xffff, "OKARDCoBOQ=="},
        {shortText, -1, "OKARDCoBOQ=="},
        {shortText, 0x12345678, "kVsZ527AUw=="},
        {shortText, 0x18000, "R4vJWaIkIw=="},
        {shortText, -32768, "R4vJWaIkIw=="},
        {longText, 0x8000, "Rf0JgObax1ytBEe6E0eWzjG72Zn8E86YG9hGbmPkTXJdS9iiK5PCFBbgS74="},
        {longText, 0xffff, "Os4qQY03aQYY5C71D4m3ZY+wvdwzY432ABs4y5SMeoAfeocmHdxT/nzWljo="},
        {longText, -1, "Os4qQY03aQYY5C71D4m3ZY+wvdwzY432ABs4y5SMeoAfeocmHdxT/nzWljo="},
        {longText, 0x12345678, "kyev9sf2k9sHzsfT8crpMS3cp1wfiHbzLTa+t4WTIBvWLJHIiJGNsspmQzw="},
        {longText, 0x18000, "Rf0JgObax1ytBEe6E0eWzjG72Zn8E86YG9hGbmPkTXJdS9iiK5PCFBbgS74="},
        {longText, -32768, "Rf0JgObax1ytBEe6E0eWzjG72Zn8E86YG9hGbmPkTXJdS9iiK5PCFBbgS74="},
    };
    return answers;
}

// 10,200 bytes, every byte value but zero forty times over: its cipher text
// of 13,600 characters is known by its last characters.
inline std::string LongKnownText() {
    std::string text;
    for (int round = 0; round < 40; ++round) {
        for (int b = 1; b < 256; ++b) text += static_cast<char>(b);
    }
    return text;
}

struct LongKnownAnswer {
    std::int32_t key;
    std::string cipherTail;
};

inline constexpr std::size_t LongKnownCipherLength = 13600;

inline const std::vector<LongKnownAnswer>& LongKnownAnswers() {
    static const std::vector<LongKnownAnswer> answers = {
        {0x8000, "3KB5ywmYHMGFoODL"},
        {0xffff, "w9pXuo8KQh+696Pu"},
        {0x12345678, "CzmFFAbXYBdHd1Hl"},
    };
    return answers;
}

}  // namespace vantok::test

#endif  // VANTOK_TESTS_KNOWN_ANSWERS_HPP
