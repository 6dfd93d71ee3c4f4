// Stock out of a saved bill: product lines leave the selling warehouse by serial, by batch
// (earliest expiry first) or from the plain level, with their lots recorded in
// invoice_item_lots; wash packages use up their supplies; buy-back lines come back in at the
// price paid. Every movement goes through the stock engine (apply_stock_movement).
//
// REQUIRES: connection locked, inside the caller's write transaction. Nothing is undone here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "services/invoice/lines.h"

namespace tdm::invoice {

// Lines are paired by position with their ids and draft lines. Validation:
// "errors.serialNotInStock", "errors.serialsCount", "errors.batchGone", "errors.outOfStock".
Result<void> stock_out_invoice(db::Db& db, std::int64_t invoice_id, std::int64_t warehouse_id,
                               const std::vector<BuiltLine>& lines, const std::vector<std::int64_t>& item_ids,
                               const std::vector<DraftLine>& draft_lines, bool sell_zero_stock, std::int64_t user_id,
                               const std::string& now_text, const std::string& business_date);

}  // namespace tdm::invoice
