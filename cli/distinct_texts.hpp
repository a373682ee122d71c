// The distinct cipher texts of a find-key input, each kept once with how
// many lines hold it, in one block of memory: a column of a few repeated
// values costs those values, and many short texts cost no allocation each.
#ifndef VANTOK_CLI_DISTINCT_TEXTS_HPP
#define VANTOK_CLI_DISTINCT_TEXTS_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <vantok/core/find_keys.hpp>

class DistinctTexts {
public:
    // Adds a text of `length` bytes that `write` writes into the memory it
    // is given, and returns the text's number: a new one (counted from 0 in
    // the order first added), or that of the same text added before.
    std::uint32_t Add(std::size_t length, const std::function<void(char*)>& write);

    std::size_t Size() const { return counts_.size(); }

    // Each distinct text with its count, viewing this object's memory until
    // the next Add.
    std::vector<vantok::CountedText> Counted() const;

    // The bytes of text `id`.
    std::string_view Text(std::uint32_t id) const {
        return std::string_view(bytes_).substr(starts_[id], starts_[id + 1] - starts_[id]);
    }

private:
    void Grow();

    std::string bytes_;                           // the texts, one after another
    std::vector<std::size_t> starts_ = {0};       // where each starts, and the end
    std::vector<std::uint64_t> counts_;
    // Open addressing: each slot the text number + 1 (0 for none) and the
    // high bits of its hash, so that most probes compare no bytes.
    struct Slot {
        std::uint32_t id;
        std::uint32_t tag;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(1024);
};

#endif  // VANTOK_CLI_DISTINCT_TEXTS_HPP
