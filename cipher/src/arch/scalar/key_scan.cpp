// The reference all-keys scan: one key at a time, byte by byte, exactly as
// key_scan.hpp describes it. The vector kernels must agree with it.
#include "kernels.hpp"

namespace vantok::scalar {

std::size_t ScanKeys(const std::uint8_t* cipher, std::size_t n, const KeyScanTable& table,
                     const KeyScanBuffers& buffers) {
    std::size_t count = 0;
    for (unsigned key = 0; key < KeyCount; ++key) {
        unsigned k = key;
        int penalty = 0;
        bool alive = true;
        for (std::size_t i = 0; i < n && alive; ++i) {
            penalty += table.penalty[(cipher[i] ^ (k >> 8)) & 0xff];
            k = ((k + cipher[i]) * table.multiplier + table.increment) & 0xffff;
            if (DroppedAt(penalty, i + 1, n, table)) alive = false;
        }
        if (!alive) continue;
        buffers.keys[count] = static_cast<std::uint16_t>(key);
        buffers.penalties[count] = static_cast<std::int16_t>(penalty);
        ++count;
    }
    return count;
}

}  // namespace vantok::scalar
