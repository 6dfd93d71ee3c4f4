// Checking the stock levels against the movement log, and setting them back to it. The log is the
// source of truth; a level that differs from its movements was changed outside the program's own
// bookings. A null batch stands for stock outside batches and matches only a null batch.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/page.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::stock {

struct Mismatch {
    std::int64_t variantId = 0;
    std::int64_t warehouseId = 0;
    std::optional<std::int64_t> batchId;
    std::int64_t levelMilli = 0;  // 0 when the key has no level row
    std::int64_t logMilli = 0;    // 0 when the key has no movement
};
TDM_DOCS(Mismatch, "A stock level that does not match the sum of its movements in the log.")
TDM_RECORD(Mismatch, variantId, warehouseId, batchId, levelMilli, logMilli)

// Every key (variant, warehouse, batch) of the log or the levels whose level differs from its
// movement sum, by variant, warehouse and batch (no batch first). Reads only.
Result<std::vector<Mismatch>> find_stock_mismatches(db::Db& db);

// One page of the same list, in the same order, with the count of all mismatches: a shop whose
// every level differs (a file changed by hand) has as many as it has items.
Result<Page<Mismatch>> stock_mismatch_page(db::Db& db, Paging paging);

// Sets every mismatched level to its movement sum (inserting a missing level row, keeping a level
// row without movements at 0) and, when anything changed, writes one "recount" audit entry listing
// what was found. Writes no movement. Answers the number of levels rewritten.
// REQUIRES: inside the caller's write transaction.
Result<std::int64_t> recount_levels(db::Db& db, const std::string& at, std::int64_t user_id);

}  // namespace tdm::stock
