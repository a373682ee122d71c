#include "distinct_texts.hpp"

namespace {

std::size_t Hash(std::string_view text) { return std::hash<std::string_view>()(text); }

std::uint32_t Tag(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

}  // namespace

std::uint32_t DistinctTexts::Add(std::size_t length, const std::function<void(char*)>& write) {
    // The text is written at the end of the block, and taken back out when
    // it is there already.
    const std::size_t start = bytes_.size();
    bytes_.resize(start + length);
    write(bytes_.data() + start);
    const std::string_view text = std::string_view(bytes_).substr(start);
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = Hash(text);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t held = slots_[slot].id;
        if (held == 0) {
            const auto id = static_cast<std::uint32_t>(counts_.size());
            slots_[slot] = {id + 1, Tag(hash)};
            starts_.push_back(bytes_.size());
            counts_.push_back(1);
            // Kept at most half full, so that probes stay short.
            if (counts_.size() * 2 > slots_.size()) Grow();
            return id;
        }
        if (slots_[slot].tag == Tag(hash) && Text(held - 1) == text) {
            bytes_.resize(start);
            ++counts_[held - 1];
            return held - 1;
        }
    }
}

void DistinctTexts::Grow() {
    std::vector<Slot> slots(slots_.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& held : slots_) {
        if (held.id == 0) continue;
        const std::size_t hash = Hash(Text(held.id - 1));
        std::size_t slot = hash & mask;
        while (slots[slot].id != 0) slot = (slot + 1) & mask;
        slots[slot] = held;
    }
    slots_ = std::move(slots);
}

std::vector<vantok::CountedText> DistinctTexts::Counted() const {
    std::vector<vantok::CountedText> texts;
    texts.reserve(counts_.size());
    for (std::uint32_t id = 0; id < counts_.size(); ++id) texts.push_back({Text(id), counts_[id]});
    return texts;
}
