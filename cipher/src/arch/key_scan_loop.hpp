// The all-keys scan's driver, shared by the vector instruction sets: the
// first span of the text runs on every key, a vector of keys at a time, and
// the survivors of each checkpoint are packed to the front of the buffers,
// so that every later span runs on those alone. Each instruction set
// supplies a Scanner with its vectors' primitives:
//
//     Scanner(table)                   built once per scan from the table
//     Vector, Mask, Lanes              a vector of 16-bit lanes, a lane mask
//     Broadcast(v), Zero(), FirstKeys() every lane v, 0, and lanes 0..Lanes-1
//     Add(a, b), Multiply(a, b), Xor(a, b)    16-bit lane arithmetic
//     Penalties(x)                     each lane's penalty for the plain
//                                      byte in its high half
//     Alive(penalty)                   the lanes at or above the table's floor
//     FirstLanes(count)                a mask of the first min(count, Lanes)
//     Load(p, lanes)                   Lanes entries from p; lanes outside
//                                      the mask may read as anything
//     Pack(buffers, at, keep, key, k, penalty)   the kept lanes to entry `at`
//                                      on, in order; returns the entry after
#ifndef VANTOK_ARCH_KEY_SCAN_LOOP_HPP
#define VANTOK_ARCH_KEY_SCAN_LOOP_HPP

#include <cstddef>
#include <cstdint>

#include "key_scan.hpp"

namespace vantok {
namespace {  // see key_register.hpp on internal linkage

// One span's cipher bytes, ready for the lanes.
template <class Scanner>
struct ScanStep {
    typename Scanner::Vector high[KeyScanSpan];  // the cipher byte in each lane's high half
    typename Scanner::Vector add[KeyScanSpan];   // c * multiplier + increment
    std::size_t count;
};

template <class Scanner>
ScanStep<Scanner> ScanStepFor(const std::uint8_t* cipher, std::size_t count, const KeyScanTable& t) {
    ScanStep<Scanner> step{};
    step.count = count;
    for (std::size_t i = 0; i < count; ++i) {
        step.high[i] = Scanner::Broadcast(static_cast<std::uint16_t>(cipher[i] << 8));
        step.add[i] =
            Scanner::Broadcast(static_cast<std::uint16_t>(cipher[i] * unsigned{t.multiplier} + t.increment));
    }
    return step;
}

// Runs one span on a vector of registers `k`, adding to `penalty`.
template <class Scanner>
void RunSpan(const Scanner& scanner, const ScanStep<Scanner>& step, typename Scanner::Vector multiplier,
             typename Scanner::Vector& k, typename Scanner::Vector& penalty) {
    for (std::size_t i = 0; i < step.count; ++i) {
        penalty = Scanner::Add(penalty, scanner.Penalties(Scanner::Xor(k, step.high[i])));
        k = Scanner::Add(Scanner::Multiply(k, multiplier), step.add[i]);
    }
}

template <class Scanner>
std::size_t ScanAllKeys(const std::uint8_t* cipher, std::size_t n, const KeyScanTable& table,
                        const KeyScanBuffers& b) {
    using Vector = typename Scanner::Vector;
    using Mask = typename Scanner::Mask;
    const Scanner scanner(table);
    const Vector multiplier = Scanner::Broadcast(table.multiplier);
    const std::size_t first = n < KeyScanSpan ? n : KeyScanSpan;
    const ScanStep<Scanner> firstStep = ScanStepFor<Scanner>(cipher, first, table);

    // The first span, on every key.
    std::size_t count = 0;
    Vector key = Scanner::FirstKeys();
    const Vector next = Scanner::Broadcast(Scanner::Lanes);
    for (std::size_t v = 0; v < KeyCount / Scanner::Lanes; ++v, key = Scanner::Add(key, next)) {
        Vector k = key;
        Vector penalty = Scanner::Zero();
        RunSpan(scanner, firstStep, multiplier, k, penalty);
        count = Scanner::Pack(b, count, scanner.Alive(penalty), key, k, penalty);
    }

    // The later spans, on the survivors, packed again after each.
    for (std::size_t at = first; at < n && count > 0;) {
        const std::size_t span = n - at < KeyScanSpan ? n - at : KeyScanSpan;
        const ScanStep<Scanner> step = ScanStepFor<Scanner>(cipher + at, span, table);
        std::size_t kept = 0;
        for (std::size_t r = 0; r < count; r += Scanner::Lanes) {
            const Mask lanes = Scanner::FirstLanes(count - r);
            const Vector keys = Scanner::Load(b.keys + r, lanes);
            Vector k = Scanner::Load(b.registers + r, lanes);
            Vector penalty = Scanner::Load(reinterpret_cast<const std::uint16_t*>(b.penalties + r), lanes);
            RunSpan(scanner, step, multiplier, k, penalty);
            kept = Scanner::Pack(b, kept, scanner.Alive(penalty) & lanes, keys, k, penalty);
        }
        count = kept;
        at += span;
    }
    return count;
}

}  // namespace
}  // namespace vantok

#endif  // VANTOK_ARCH_KEY_SCAN_LOOP_HPP
