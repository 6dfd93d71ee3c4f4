// The whole shop's stock figures, read from their stored row (table stock_figures, kept in step
// by triggers with every write to stock levels, variants and products; docs/schema.md): one row
// read, so neither a start nor an idle release that dropped the kept stock list makes them cost a
// pass over every variant.
//
// Invariants:
//  1. The figures are those of the tables at the call, inside a transaction too: the triggers
//     move the row in the same statement as the write, and a rollback takes both back.
//  2. Every live variant of a live stock product counts in the value; only those of active products
//     (is_active 1) in the attention counts.
// REQUIRES: connection locked. Read only.
#pragma once

#include <cstdint>
#include <optional>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct StockFigures {
    std::int64_t lowStock = 0;               // active, reorder point above 0, stock at or below it
    std::int64_t belowZero = 0;              // active, stock below 0
    std::optional<std::int64_t> valuePaisa;  // Σ stock above 0 at today's cost, rounded per variant;
                                             // none once a step of it passed 64 bits (sum it from the tables)
};

// Stock here is the sum of the variant's levels over every warehouse and batch (damaged quantities
// are kept apart and do not count), 0 without a level.
Result<StockFigures> stock_figures(db::Db& db);

}  // namespace tdm::repo
