// Sums per product, held in a vector indexed by the product's id: a year's lines add into it at
// the cost of an index each, where a hash map paid a hash, and a node allocated for each of tens
// of thousands of products (after an idle spell handed the heap back, each node on a fresh page).
//
// Invariants:
//  1. A product has an entry once any line was added for it, even one whose sums are all zero,
//     and only then.
//  2. Ids from 0 below kMostSlots sit in the vector, which grows to the largest such id added; any
//     other id (a catalogue past a quarter of a million products) in a map beside it, so a far id
//     costs no vector of its size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "db/repo/reports/line_sums.h"

namespace tdm::repo {

template <typename Sums>
class PerProduct {
public:
    // Ids below this are indexed (8 MB of slots at most for line sums).
    static constexpr std::int64_t kMostSlots = std::int64_t{1} << 18;

    // Makes the slots of the ids up to `largest` at once: growing by doubling as ids come copies
    // the slots made so far each time, on fresh pages.
    void reserve_ids(std::int64_t largest) {
        const auto slots = static_cast<std::size_t>(std::clamp<std::int64_t>(largest + 1, 0, kMostSlots));
        if (slots > slots_.size()) slots_.resize(slots);
    }
    // The product's entry, made (zero) when it has none.
    Sums& at(std::int64_t product) {
        if (product < 0 || product >= kMostSlots) return far_[product];
        const auto id = static_cast<std::size_t>(product);
        // Doubling keeps a walk over ascending ids from growing the vector once per id.
        if (id >= slots_.size()) {
            slots_.resize(std::min(std::max(id + 1, slots_.size() * 2), static_cast<std::size_t>(kMostSlots)));
        }
        auto& slot = slots_[id];
        if (!slot.seen) {
            slot.seen = true;
            ++count_;
        }
        return slot.sums;
    }
    // The product's entry, or null when no line of it was added.
    const Sums* find(std::int64_t product) const {
        if (product < 0 || product >= kMostSlots) {
            const auto found = far_.find(product);
            return found == far_.end() ? nullptr : &found->second;
        }
        const auto id = static_cast<std::size_t>(product);
        return id < slots_.size() && slots_[id].seen ? &slots_[id].sums : nullptr;
    }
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
        Sums sums;
        bool seen = false;
    };
    std::vector<Slot> slots_;
    std::size_t count_ = 0;  // slots seen
    std::unordered_map<std::int64_t, Sums> far_;
};

// Line sums (quantity, sales, cost) per product.
using PerProductSums = PerProduct<LineSums>;

}  // namespace tdm::repo
