// Line sums per report key (a text, or none), for the reports that add many products' sums up
// under their keys: a year's item sales add 100,000 products under as many names. The entries sit
// in one vector in the order they were made, found through an open-addressing table of their
// positions, so a new key costs no allocation of its own (a hash map's node for each key, after an
// idle spell handed the heap back each on a fresh page, cost a fifth of the report's first rows).
//
// Invariants:
//  1. Each key has at most one entry; an entry, once made, stays, with its position.
//  2. The table has a power-of-two number of slots, at least twice the entries, so a search ends at
//     an empty slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/repo/reports/line_sums.h"

namespace tdm::reports {

class KeySums {
public:
    using Key = std::optional<std::string>;
    using Entry = std::pair<Key, repo::LineSums>;

    void reserve(std::size_t keys);
    // The key's sums, made (zero) when it has none.
    repo::LineSums& operator[](Key key);

    std::size_t size() const { return entries_.size(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    static std::size_t hash(const Key& key);
    // The slot holding `key`'s position, or the empty slot where it would go.
    std::size_t slot_of(const Key& key) const;
    void grow_table(std::size_t slots);

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;  // an entry's position + 1; 0 when empty
};

}  // namespace tdm::reports
