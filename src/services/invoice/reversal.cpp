#include "services/invoice/reversal.h"

#include <vector>

#include "services/invoice/services.h"
#include "services/loyalty.h"
#include "services/stock/stock.h"

namespace tdm::invoice {

namespace {

constexpr std::string_view kIsExchangeBill = "SELECT EXISTS(SELECT 1 FROM exchanges WHERE new_invoice_id = ?1)";
constexpr std::string_view kLiveReturnCount =
    "SELECT COUNT(*) FROM returns WHERE invoice_id = ?1 AND deleted_at IS NULL";

constexpr std::string_view kReverseCoupon =
    "UPDATE coupon_redemptions SET reversed_at = ?2 WHERE invoice_id = ?1 AND reversed_at IS NULL";
constexpr std::string_view kLoyaltyAccounts =
    "SELECT DISTINCT account_id FROM loyalty_transactions WHERE invoice_id = ?1 ORDER BY account_id";
constexpr std::string_view kDeleteLoyalty = "DELETE FROM loyalty_transactions WHERE invoice_id = ?1";
constexpr std::string_view kVoidWarranties =
    "UPDATE warranties SET status = 'void', updated_at = ?2 "
    "WHERE invoice_item_id IN (SELECT id FROM invoice_items WHERE invoice_id = ?1)";
constexpr std::string_view kDeleteWarranties =
    "DELETE FROM warranties WHERE invoice_item_id IN (SELECT id FROM invoice_items WHERE invoice_id = ?1)";
constexpr std::string_view kDeleteFittedTyres = "DELETE FROM vehicle_tyres_fitted WHERE invoice_id = ?1";
constexpr std::string_view kRefitReplacedTyres =
    "UPDATE vehicle_tyres_fitted SET removed_on = NULL, removed_by_invoice_id = NULL "
    "WHERE removed_by_invoice_id = ?1";
constexpr std::string_view kMembershipsUsed =
    "SELECT DISTINCT membership_id FROM membership_usage WHERE invoice_id = ?1 ORDER BY membership_id";
constexpr std::string_view kReverseUsage =
    "UPDATE membership_usage SET reversed_at = COALESCE(reversed_at, ?2), invoice_item_id = NULL "
    "WHERE invoice_id = ?1";
constexpr std::string_view kSoldMembershipUsedElsewhere =
    "SELECT EXISTS(SELECT 1 FROM membership_usage WHERE reversed_at IS NULL "
    "AND membership_id IN (SELECT id FROM memberships WHERE invoice_id = ?1))";
constexpr std::string_view kDeleteSoldUsage =
    "DELETE FROM membership_usage WHERE membership_id IN (SELECT id FROM memberships WHERE invoice_id = ?1)";
constexpr std::string_view kDeleteSoldMemberships = "DELETE FROM memberships WHERE invoice_id = ?1";
constexpr std::string_view kJobCardBackToReady =
    "UPDATE job_cards SET invoice_id = NULL, status = 'ready', updated_at = ?2 WHERE invoice_id = ?1";

constexpr std::string_view kSerialsBackInStock =
    "UPDATE serials SET status = 'in_stock', invoice_item_id = NULL, updated_at = ?2 "
    "WHERE status = 'sold' AND id IN (SELECT l.serial_id FROM invoice_item_lots l "
    "JOIN invoice_items i ON i.id = l.invoice_item_id WHERE i.invoice_id = ?1 AND l.serial_id IS NOT NULL)";
constexpr std::string_view kDropLots =
    "DELETE FROM invoice_item_lots WHERE invoice_item_id IN (SELECT id FROM invoice_items WHERE invoice_id = ?1)";

constexpr std::string_view kReverseCommissions =
    "UPDATE staff_commissions SET reversed_at = ?2 WHERE invoice_id = ?1 AND reversed_at IS NULL";
constexpr std::string_view kDeleteCollectedReceipts =
    "UPDATE customer_payments SET deleted_at = ?2, deleted_by = ?3, delete_reason = 'invoice deleted' "
    "WHERE invoice_id = ?1 AND deleted_at IS NULL";
constexpr std::string_view kMarkDeleted =
    "UPDATE invoices SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4, updated_at = ?2 "
    "WHERE id = ?1 AND deleted_at IS NULL";

Result<std::vector<std::int64_t>> ids_of(db::Db& db, std::string_view sql, std::int64_t invoice_id) {
    auto s = TRY(db.prepare(sql));
    s.bind_all(invoice_id);
    std::vector<std::int64_t> ids;
    while (TRY(s.step())) ids.push_back(s.get_int(0));
    return ids;
}

Result<void> remove_loyalty(db::Db& db, std::int64_t invoice_id, const std::string& now_text) {
    // The accounts are collected first: once the rows are gone nothing names them.
    auto accounts = TRY(ids_of(db, kLoyaltyAccounts, invoice_id));
    TRY(db.run(kDeleteLoyalty, invoice_id));
    for (std::int64_t account : accounts) TRY(loyalty::recompute_loyalty_balance(db, account, now_text));
    return {};
}

Result<void> reverse_memberships(db::Db& db, std::int64_t invoice_id, const std::string& now_text) {
    auto used = TRY(ids_of(db, kMembershipsUsed, invoice_id));
    TRY(db.run(kReverseUsage, invoice_id, now_text));
    for (std::int64_t membership : used) TRY(invoice::refresh_membership_washes(db, membership, now_text));
    // This bill's own washes are reversed above, so only washes taken on other bills count here.
    if (TRY(db.query_int(kSoldMembershipUsedElsewhere, invoice_id)).value_or(0) != 0) {
        return AppError::validation("errors.membershipUsed");
    }
    TRY(db.run(kDeleteSoldUsage, invoice_id));
    return db.run(kDeleteSoldMemberships, invoice_id);
}

}  // namespace

Result<void> require_not_exchange_bill(db::Db& db, std::int64_t invoice_id) {
    if (TRY(db.query_int(kIsExchangeBill, invoice_id)).value_or(0) != 0) {
        return AppError::validation("errors.exchangeLocked");
    }
    return {};
}

Result<void> require_no_live_returns(db::Db& db, std::int64_t invoice_id) {
    if (TRY(db.query_int(kLiveReturnCount, invoice_id)).value_or(0) > 0) {
        return AppError::validation("errors.invoiceHasReturns");
    }
    return {};
}

Result<void> reverse_invoice_effects(db::Db& db, std::int64_t invoice_id, bool deleting, const std::string& now_text) {
    TRY(require_not_exchange_bill(db, invoice_id));
    TRY(db.run(kReverseCoupon, invoice_id, now_text));
    TRY(remove_loyalty(db, invoice_id, now_text));
    if (deleting) {
        TRY(db.run(kVoidWarranties, invoice_id, now_text));
    } else {
        TRY(db.run(kDeleteWarranties, invoice_id));
    }
    TRY(db.run(kDeleteFittedTyres, invoice_id));
    TRY(db.run(kRefitReplacedTyres, invoice_id));
    TRY(reverse_memberships(db, invoice_id, now_text));
    if (deleting) TRY(db.run(kJobCardBackToReady, invoice_id, now_text));
    return {};
}

Result<void> reverse_invoice_stock(db::Db& db, std::int64_t invoice_id, bool drop_lots, std::int64_t user_id,
                                   const std::string& now_text, const std::string& business_date) {
    TRY(stock::reverse_source_movements(db, stock::SourceType::invoice, invoice_id, stock::MovementKind::sale_reversal,
                                        "", user_id, now_text, business_date));
    // Reads the lot rows, so it runs before they are dropped.
    TRY(db.run(kSerialsBackInStock, invoice_id, now_text));
    if (drop_lots) TRY(db.run(kDropLots, invoice_id));
    return {};
}

Result<void> reverse_commissions(db::Db& db, std::int64_t invoice_id, const std::string& now_text) {
    return db.run(kReverseCommissions, invoice_id, now_text);
}

Result<void> delete_collected_receipts(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                       std::int64_t user_id) {
    return db.run(kDeleteCollectedReceipts, invoice_id, now_text, user_id);
}

Result<void> mark_invoice_deleted(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                  std::int64_t user_id, const std::string& reason) {
    TRY(db.run(kMarkDeleted, invoice_id, now_text, user_id, reason));
    if (db.changes() == 0) return AppError::not_found();
    return {};
}

}  // namespace tdm::invoice
