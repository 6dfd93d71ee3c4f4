// What undoing a saved bill writes to the rows its sale left in other families' tables: coupon
// uses, loyalty entries, warranties, serials and lot rows of its lines (staff commissions are in
// invoice_commissions.h, the invoice row's own marks in invoice_correction_marks.h). The order of the steps and the
// refusals belong to the invoice reversal service; here each write is one statement over the
// invoice's rows.
//
// Invariants:
//  1. A coupon use is marked reversed once: a row already reversed keeps its time.
//  2. Serials come back to stock only while still "sold", read from the lot rows, so they must be
//     put back before the lot rows are dropped.
// REQUIRES (all): the caller holds the connection lock, inside its write transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// Also run by a credit note that leaves nothing of the bill open.
Result<void> reverse_coupon_redemptions(db::Db& db, std::int64_t invoice_id, const std::string& now_text);

// The loyalty accounts the bill's entries belong to (ascending), then the entries removed.
Result<std::vector<std::int64_t>> loyalty_accounts_of_invoice(db::Db& db, std::int64_t invoice_id);
Result<void> delete_loyalty_entries_of_invoice(db::Db& db, std::int64_t invoice_id);

// The warranties of the bill's lines: voided (the bill deleted) or removed (the bill edited).
Result<void> void_warranties_of_invoice(db::Db& db, std::int64_t invoice_id, const std::string& now_text);
Result<void> delete_warranties_of_invoice(db::Db& db, std::int64_t invoice_id);

// The serials sold on the bill's lines back "in_stock", unlinked from their lines (invariant 2).
Result<void> serials_of_invoice_back_in_stock(db::Db& db, std::int64_t invoice_id, const std::string& now_text);
Result<void> delete_lots_of_invoice(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::repo
