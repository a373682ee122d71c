/*
 * Turns plain bytes into Base64 cipher text and back, with CipherTextLength and PlainTextLength
 * giving the sizes a caller must allocate first. When the step is the library's own, each
 * direction goes straight to the active kernels. Any other step splits the work into the byte
 * cipher's stepped functions and the scalar Base64 codec. DecryptGroupsInto takes only whole
 * four-character groups and returns the register, so a long text can be decrypted a slice at a
 * time.
 */
#include <vantok/core/buffer_cipher.hpp>

#include <algorithm>
#include <array>
#include <cassert>
#include <stdexcept>

#include <vantok/core/base64.hpp>

#include "byte_cipher.hpp"
#include "dispatch.hpp"

namespace vantok {

std::size_t CipherTextLength(std::size_t plainLength) {
    // Lengths past MaxEncodableLength throw length_error instead of returning a size.
    if (plainLength > MaxEncodableLength) throw std::length_error("Encrypt: text too long");
    return EncodedLength(plainLength);
}

std::size_t PlainTextLength(std::string_view cipherText) {
    return DecodedLength(cipherText);
}

std::uint16_t EncryptInto(std::span<const std::uint8_t> plain, std::uint16_t key, std::span<char> cipherText,
                          KeyStep step) {
    assert(cipherText.size() == EncodedLength(plain.size()));
    if (step == LibraryKeyStep) return ActiveKernels().encrypt(plain.data(), plain.size(), key, cipherText.data());
    // Enciphered a piece at a time into a buffer of its own, each piece a
    // multiple of 3 bytes but the last, so that its Base64 text follows the
    // one before.
    std::array<std::uint8_t, 3 * 1024> cipher;
    for (std::size_t done = 0; done < plain.size();) {
        const std::size_t n = std::min(cipher.size(), plain.size() - done);
        const std::span<std::uint8_t> piece = std::span(cipher).first(n);
        key = EncipherBytes(plain.subspan(done, n), key, piece, step);
        // Every piece but the last is 3072 bytes, a multiple of 3, so done / 3 * 4 is its exact
        // text offset: the second piece starts at byte 3072 and character 4096.
        EncodeBase64(piece, cipherText.subspan(done / 3 * 4, EncodedLength(n)));
        done += n;
    }
    return key;
}

void DecryptInto(std::string_view cipherText, std::uint16_t key, std::span<std::uint8_t> plain, KeyStep step) {
    assert(plain.size() == DecodedLength(cipherText));
    if (step == LibraryKeyStep) {
        ActiveKernels().decrypt(cipherText.data(), cipherText.size() / 4, key, plain.data(), plain.size());
        return;
    }
    DecodeBase64(cipherText, plain);
    // Deciphers in place: the stepped loop reads each cipher byte before writing its plain byte.
    DecipherBytes(plain, key, plain, step);
}

std::uint16_t DecryptGroupsInto(std::string_view groups, std::uint16_t key, std::span<std::uint8_t> plain,
                                KeyStep step) {
    // No padding is handled here, so `plain` must hold three bytes for every group.
    assert(groups.size() % 4 == 0 && plain.size() == groups.size() / 4 * 3);
    if (step == LibraryKeyStep) {
        return ActiveKernels().decrypt(groups.data(), groups.size() / 4, key, plain.data(), plain.size());
    }
    scalar::DecodeGroups(groups.data(), groups.size() / 4, plain.data());
    return DecipherBytes(plain, key, plain, step);
}

}  // namespace vantok
