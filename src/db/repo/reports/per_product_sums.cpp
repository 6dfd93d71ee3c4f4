/*
 * Splits ids between an indexed vector and a map, with lookups that must agree on the boundary.
 * `at` creates a missing entry and marks its slot seen; `find` changes nothing and relies on that
 * mark to tell an untouched slot from sums of zero.
 */
#include "db/repo/reports/per_product_sums.h"

#include <algorithm>

namespace tdm::repo {

LineSums& PerProductSums::at(std::int64_t product) {
    if (product < 0 || product >= kMostSlots) return far_[product];
    const auto id = static_cast<std::size_t>(product);
    // Doubling keeps a walk over ascending ids from growing the vector once per id.
    if (id >= slots_.size()) {
        // With 4 slots, id 5 grows the vector to 8 and id 10 to 11. Growth invalidates references
        // handed out earlier.
        slots_.resize(std::min(std::max(id + 1, slots_.size() * 2), static_cast<std::size_t>(kMostSlots)));
    }
    auto& slot = slots_[id];
    if (!slot.seen) {
        slot.seen = true;
        ++count_;
    }
    return slot.sums;
}

const LineSums* PerProductSums::find(std::int64_t product) const {
    if (product < 0 || product >= kMostSlots) {
        const auto found = far_.find(product);
        return found == far_.end() ? nullptr : &found->second;
    }
    const auto id = static_cast<std::size_t>(product);
    return id < slots_.size() && slots_[id].seen ? &slots_[id].sums : nullptr;
}

}  // namespace tdm::repo
