// The sums of a group of invoice lines: quantity in milli-units, sales and cost in paisa.
#pragma once

#include <cstdint>

namespace tdm::repo {

struct LineSums {
    std::int64_t qty = 0;
    std::int64_t sales = 0;
    std::int64_t cost = 0;
};

// Adds `more` into `sums`; false when a sum leaves 64 bits (SQL's SUM fails there too), `sums`
// then being spoilt.
inline bool add_within_range(LineSums& sums, const LineSums& more) {
    return !__builtin_add_overflow(sums.qty, more.qty, &sums.qty) &&
           !__builtin_add_overflow(sums.sales, more.sales, &sums.sales) &&
           !__builtin_add_overflow(sums.cost, more.cost, &sums.cost);
}

}  // namespace tdm::repo
