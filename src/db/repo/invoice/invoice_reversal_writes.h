// What undoing a saved bill writes to the rows its sale left in other families' tables: coupon
// uses, loyalty entries, warranties and lot rows of its lines (serials move through
// services/stock/serial_status.h) (staff commissions are in
// invoice_commissions.h, the invoice row's own marks in invoice_correction_marks.h). The order of the steps and the
// refusals belong to the invoice reversal service; here each write is one statement over the
// invoice's rows.
//
// Invariants:
//  1. A coupon use is marked reversed once: a row already reversed keeps its time.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// Also run by a credit note that leaves nothing of the bill open.
// REQUIRES: inside the caller's write transaction.
Result<void> reverse_coupon_redemptions(db::Db& db, std::int64_t invoice_id, const std::string& now_text);

// The loyalty accounts the bill's entries belong to (ascending), then the entries removed.
// REQUIRES: inside the caller's write transaction.
Result<std::vector<std::int64_t>> loyalty_accounts_of_invoice(db::Db& db, std::int64_t invoice_id);
Result<void> delete_loyalty_entries_of_invoice(db::Db& db, std::int64_t invoice_id);

// The warranties of the bill's lines: voided (the bill deleted) or removed (the bill edited).
// REQUIRES: inside the caller's write transaction.
Result<void> void_warranties_of_invoice(db::Db& db, std::int64_t invoice_id, const std::string& now_text);
Result<void> delete_warranties_of_invoice(db::Db& db, std::int64_t invoice_id);

Result<void> delete_lots_of_invoice(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::repo
