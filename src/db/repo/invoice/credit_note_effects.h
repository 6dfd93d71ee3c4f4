// What a credit note takes back from the sale it returns, line by line: the quantity out of the
// line's lot rows, the staff commissions earned on it, the loyalty points the bill
// earned, and the warranties of what came back. The shares and the order of the steps belong to
// the credit note service; here each step is one statement.
//
// Invariants:
//  1. A lot row never gives back more than it still holds (returned_milli <= qty_milli): the
//     caller takes at most the open rest that open_lots_of_line reports.
//  2. Commissions are never changed: a take-back is a new row with a negative amount.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// A lot row of a line with quantity still open.
struct OpenLot {
    std::int64_t id = 0;
    std::optional<std::int64_t> batchId;
    std::optional<std::int64_t> serialId;
    std::int64_t openMilli = 0;
};
// The line's lot rows with something open, newest first.
Result<std::vector<OpenLot>> open_lots_of_line(db::Db& db, std::int64_t invoice_item_id);
Result<void> take_back_from_lot(db::Db& db, std::int64_t lot_id, std::int64_t qty_milli, const std::string& now_text);

// A live (not reversed) positive commission earned on a line.
struct LiveCommission {
    std::int64_t id = 0;
    std::int64_t invoiceId = 0;
    std::int64_t staffId = 0;
    std::string basis;
    std::int64_t amountPaisa = 0;
};
// Oldest first.
Result<std::vector<LiveCommission>> live_commissions_of_line(db::Db& db, std::int64_t invoice_item_id);
// The take-back row of a commission (invariant 2); `amount_paisa` is already negative.
struct CommissionTakeBack {
    std::string uuid;
    std::int64_t invoiceId = 0;
    std::int64_t invoiceItemId = 0;
    std::int64_t staffId = 0;
    std::string businessDate;
    std::string basis;
    std::int64_t amountPaisa = 0;
};
Result<void> insert_commission_take_back(db::Db& db, const CommissionTakeBack& row, const std::string& now_text);

// The points the bill earned, on the lowest-numbered account among its entries; none when the
// bill has no loyalty entries.
struct EarnedPoints {
    std::int64_t accountId = 0;
    std::int64_t points = 0;
};
Result<std::optional<EarnedPoints>> earned_points_of_invoice(db::Db& db, std::int64_t invoice_id);
// The points already taken back from the bill by earlier credit notes (a positive count).
Result<std::int64_t> points_taken_back_from_invoice(db::Db& db, std::int64_t invoice_id);

// Active warranties voided: the one of a serial that came back, or those of a line closed.
Result<void> void_warranty_of_serial(db::Db& db, std::int64_t serial_id, const std::string& now_text);
Result<void> void_warranties_of_line(db::Db& db, std::int64_t invoice_item_id, const std::string& now_text);

}  // namespace tdm::repo
