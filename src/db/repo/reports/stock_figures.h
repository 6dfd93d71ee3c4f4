// The whole shop's stock figures, drawn from the kept stock list and stock sums
// (db/search/stock_list_order.h, stock_totals.h) in one pass over the listed variants: the
// statement summing every variant's levels for them costs more than a second at a million products.
//
// Invariants:
//  1. The figures are those of the tables at the call: they are summed again whenever the kept
//     list or sums changed since they were last summed, and otherwise kept.
//  2. Every live variant of a live stock product counts in the value; only those of active products
//     (is_active 1) in the attention counts.
// REQUIRES: connection locked. Read only.
#pragma once

#include <cstdint>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct StockFigures {
    std::int64_t lowStock = 0;      // active, reorder point above 0, stock at or below it
    std::int64_t belowZero = 0;     // active, stock below 0
    std::int64_t valuePaisa = 0;    // Σ stock above 0 at today's cost, rounded per variant
    bool valueOverflowed = false;   // the value passed 64 bits, where SQL's SUM fails
};

// Stock here is the sum of the variant's levels over every warehouse and batch (damaged quantities
// are kept apart and do not count), 0 without a level.
Result<StockFigures> stock_figures(db::Db& db);

}  // namespace tdm::repo
