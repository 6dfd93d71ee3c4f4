/*
 * Keeps sums in a vector and finds them by linear probing through a table of positions, which is
 * rebuilt from the vector when it must grow.
 */
#include "services/reports/key_sums.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string_view>

namespace tdm::reports {

namespace {

constexpr std::size_t kLeastSlots = 16;

// 8 keys give 16 slots, 9 keys give 32.
std::size_t slots_for(std::size_t keys) { return std::bit_ceil(std::max(kLeastSlots, keys * 2)); }

}  // namespace

void KeySums::reserve(std::size_t keys) {
    entries_.reserve(keys);
    if (slots_for(keys) > slots_.size()) grow_table(slots_for(keys));
}

// The reference points into entries_, so adding another key may invalidate it.
repo::LineSums& KeySums::operator[](Key key) {
    // Growing comes before the search: slot_of needs a table that is not empty, and a rebuild
    // would make a slot found earlier wrong.
    if (slots_.size() < slots_for(entries_.size() + 1)) grow_table(slots_for(entries_.size() + 1));
    const std::size_t at = slot_of(key);
    if (slots_[at] != 0) return entries_[slots_[at] - 1].second;
    entries_.emplace_back(std::move(key), repo::LineSums{});
    slots_[at] = static_cast<std::uint32_t>(entries_.size());
    return entries_.back().second;
}

std::size_t KeySums::hash(const Key& key) {
    // No key has a place of its own; equality still tells it from the empty text.
    return key ? std::hash<std::string_view>{}(*key) : std::size_t{0x9e3779b97f4a7c15u};
}

std::size_t KeySums::slot_of(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(key) & mask;; at = (at + 1) & mask) {
        if (slots_[at] == 0 || entries_[slots_[at] - 1].first == key) return at;
    }
}

void KeySums::grow_table(std::size_t slots) {
    // Positions depend on the mask, so all slots are cleared and every entry is placed again.
    slots_.assign(slots, 0);
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        slots_[slot_of(entries_[n].first)] = static_cast<std::uint32_t>(n + 1);
    }
}

}  // namespace tdm::reports
