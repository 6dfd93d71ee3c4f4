// The largest document sequence already stored in each numbered table: the floor under which the
// numbering service never hands out a number (its counters live in app_meta, settings.h).
//
// Invariant: a table name reaches SQL only from the constant statement of its enumerator.
// REQUIRES: connection locked (in the creating command's transaction).
#pragma once

#include <cstdint>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

enum class NumberedTable { invoices, returns, supplier_returns, purchase_orders, job_cards, stock_transfers };

// MAX(seq) of the table's rows, deleted ones included; 0 for an empty table.
Result<std::int64_t> largest_stored_seq(db::Db& db, NumberedTable table);

}  // namespace tdm::repo
