/*
 * Ends a purchase order in one of two ways. Cancelling marks an order that is still a draft or
 * ordered; deleting also undoes what the order booked. Both load the view first, so the checks,
 * the audit entry and the answer show the order as it was, and both finish their checks before
 * changing the order or its stock.
 */
#include "services/purchasing/order_removal.h"

#include "db/contracts.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/ledger/supplier_balance.h"
#include "services/stock/serial_status.h"
#include "services/stock/stock.h"

namespace tdm::purchasing {

namespace {

// The order's live payments and its receipt fall on open days, so deleting it rewrites no
// closed day's figures.
Result<void> require_days_open(db::Db& db, const repo::PoView& view) {
    // An order with no receipt date has only its payments to check.
    if (view.receivedDate) TRY(access::ensure_day_open(db, *view.receivedDate));
    for (const auto& payment : view.payments) TRY(access::ensure_day_open(db, payment.businessDate));
    return {};
}

}  // namespace

Result<repo::PoView> cancel_purchase_order(db::Db& db, std::int64_t po_id, const std::string& reason,
                                           const RemovalStamp& stamp) {
    TDM_REQUIRES_WRITE_TX(db);
    auto before = TRY(repo::load_po_view(db, po_id));
    if (before.deletedAt || (before.status != "draft" && before.status != "ordered")) {
        return AppError::validation("errors.poLocked");
    }
    TRY(repo::set_po_cancelled(db, po_id, stamp.userId, stamp.at));
    TRY(audit::write_audit(db, stamp.at, stamp.userId,
                           {"cancel", "purchase_order", po_id, Json(before.status), std::nullopt, reason}));
    return before;
}

Result<repo::PoView> delete_purchase_order(db::Db& db, std::int64_t po_id, const std::string& reason,
                                           const RemovalStamp& stamp) {
    TDM_REQUIRES_WRITE_TX(db);
    auto view = TRY(repo::load_po_view(db, po_id));
    if (view.deletedAt) return AppError::not_found();
    // Refuses before the reversal starts, so a moved serial leaves the stock and the order as they
    // were.
    if (TRY(repo::po_serials_moved(db, po_id))) return AppError::validation("errors.serialsSold");
    TRY(require_days_open(db, view));
    // The reversal is booked on the business day of the deletion, not on the day of the receipt.
    const std::string day = TRY(business_date(db, stamp.now));
    TRY(stock::reverse_source_movements(db, stock::SourceType::purchase, po_id, stock::MovementKind::purchase_reversal,
                                        reason, stamp.userId, stamp.at, day));
    TRY(stock::return_serials_of_order(db, po_id, stamp.at));
    TRY(repo::soft_delete_po(db, po_id, stamp.userId, reason, stamp.at));
    // Follows the soft delete so that the recomputed balance no longer counts this order and its
    // payments; an order without a supplier has no balance to update.
    if (view.supplierId) TRY(ledger::update_supplier_balance(db, *view.supplierId, stamp.at));
    TRY(audit::write_audit(db, stamp.at, stamp.userId,
                           {"delete", "purchase_order", po_id,
                            Json{{"payablePaisa", view.payablePaisa}, {"poNo", view.poNo}}, std::nullopt, reason}));
    return view;
}

}  // namespace tdm::purchasing
