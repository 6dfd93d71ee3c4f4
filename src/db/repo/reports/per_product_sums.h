// Line sums per product, held in a vector indexed by the product's id: a year's lines add into it
// at the cost of an index each, where a hash map paid a hash, and a node allocated for each of
// tens of thousands of products (after an idle spell handed the heap back, each node on a fresh
// page).
//
// Invariants:
//  1. A product has an entry once any line was added for it, even one whose sums are all zero,
//     and only then.
//  2. Ids from 0 below kMostSlots sit in the vector, which grows to the largest such id added; any
//     other id (a catalogue past a quarter of a million products) in a map beside it, so a far id
//     costs no vector of its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "db/repo/reports/line_sums.h"

namespace tdm::repo {

class PerProductSums {
public:
    // Ids below this are indexed (8 MB of slots at most).
    static constexpr std::int64_t kMostSlots = std::int64_t{1} << 18;

    // The product's entry, made (zero) when it has none.
    LineSums& at(std::int64_t product);
    // The product's entry, or null when no line of it was added.
    const LineSums* find(std::int64_t product) const;
    // The number of products with an entry.
    std::size_t size() const { return count_ + far_.size(); }

    // Calls `visit(product, sums)` for every product with an entry, in no set order.
    template <typename Visit>
    void for_each(Visit visit) const {
        for (std::size_t id = 0; id < slots_.size(); ++id) {
            if (slots_[id].seen) visit(static_cast<std::int64_t>(id), slots_[id].sums);
        }
        for (const auto& [product, sums] : far_) visit(product, sums);
    }

private:
    struct Slot {
        LineSums sums;
        bool seen = false;
    };
    std::vector<Slot> slots_;
    std::size_t count_ = 0;  // slots seen
    std::unordered_map<std::int64_t, LineSums> far_;
};

}  // namespace tdm::repo
