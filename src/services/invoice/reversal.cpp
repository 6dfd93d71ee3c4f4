/*
 * Undoes what a saved invoice caused, in separate steps that the caller combines inside one write
 * transaction. The steps share nothing but the database rows tied to the invoice id. A step that
 * fails returns at once and leaves earlier writes in place, so the caller must roll the
 * transaction back to avoid a half-reversed bill.
 */
#include "services/invoice/reversal.h"

#include <vector>

#include "db/contracts.h"
#include "db/repo/invoice/collected_receipts.h"
#include "db/repo/invoice/fitted_tyres.h"
#include "db/repo/invoice/invoice_commissions.h"
#include "db/repo/invoice/invoice_correction_marks.h"
#include "db/repo/invoice/invoice_reversal_writes.h"
#include "db/repo/invoice/memberships.h"
#include "db/repo/invoice/returns.h"
#include "services/customers/loyalty.h"
#include "services/jobcards/status.h"
#include "services/stock/serial_status.h"
#include "services/stock/stock.h"

namespace tdm::invoice {

namespace {

Result<void> remove_loyalty(db::Db& db, std::int64_t invoice_id, const std::string& now_text) {
    // The accounts are collected first: once the rows are gone nothing names them.
    auto accounts = TRY(repo::loyalty_accounts_of_invoice(db, invoice_id));
    TRY(repo::delete_loyalty_entries_of_invoice(db, invoice_id));
    // Runs after the delete so that each balance is worked out without this bill's entries.
    for (std::int64_t account : accounts) TRY(loyalty::recompute_loyalty_balance(db, account, now_text));
    return {};
}

// Handles two separate links to memberships: washes taken on this bill, which are given back, and
// memberships sold on it, which are removed. The used ones are listed first and refreshed only
// after their usage is reversed, so the refreshed counts leave this bill out.
Result<void> reverse_memberships(db::Db& db, std::int64_t invoice_id, const std::string& now_text) {
    auto used = TRY(repo::memberships_used_on_invoice(db, invoice_id));
    TRY(repo::reverse_membership_usage_of_invoice(db, invoice_id, now_text));
    for (std::int64_t membership : used) TRY(repo::refresh_membership_washes(db, membership, now_text));
    // This bill's own washes are reversed above, so only washes taken on other bills count here.
    if (TRY(repo::sold_membership_has_live_usage(db, invoice_id))) {
        return AppError::validation("errors.membershipUsed");
    }
    // The check above has ruled out live usage, so only reversed usage is left to delete. It goes
    // before the memberships it belongs to.
    TRY(repo::delete_usage_of_memberships_sold_on(db, invoice_id));
    return repo::delete_memberships_sold_on(db, invoice_id);
}

}  // namespace

Result<void> require_not_exchange_bill(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_WRITE_TX(db);
    if (TRY(repo::invoice_is_exchange_bill(db, invoice_id))) {
        return AppError::validation("errors.exchangeLocked");
    }
    return {};
}

// reverse_invoice_effects does not call this, though it does call require_not_exchange_bill, so a
// caller that must refuse bills with returns has to ask here itself.
Result<void> require_no_live_returns(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_WRITE_TX(db);
    if (TRY(repo::count_live_returns(db, invoice_id)) > 0) {
        return AppError::validation("errors.invoiceHasReturns");
    }
    return {};
}

// Stock, commissions and collected receipts are left to the functions below. The exchange check
// comes before the first write, so a refused bill is left untouched.
Result<void> reverse_invoice_effects(db::Db& db, std::int64_t invoice_id, bool deleting, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(require_not_exchange_bill(db, invoice_id));
    TRY(repo::reverse_coupon_redemptions(db, invoice_id, now_text));
    TRY(remove_loyalty(db, invoice_id, now_text));
    // A deleted bill keeps its warranties on record as void; otherwise the rows are removed
    // altogether.
    if (deleting) {
        TRY(repo::void_warranties_of_invoice(db, invoice_id, now_text));
    } else {
        TRY(repo::delete_warranties_of_invoice(db, invoice_id));
    }
    // The tyres this bill fitted are removed before the ones they replaced go back, so old and new
    // are not both recorded as fitted in between.
    TRY(repo::delete_tyres_fitted_by(db, invoice_id));
    TRY(repo::refit_tyres_replaced_by(db, invoice_id));
    TRY(reverse_memberships(db, invoice_id, now_text));
    // With `deleting` false the job cards stay billed to this invoice.
    if (deleting) TRY(jobcards::unbill_job_cards(db, invoice_id, now_text));
    return {};
}

Result<void> reverse_invoice_stock(db::Db& db, std::int64_t invoice_id, bool drop_lots, std::int64_t user_id,
                                   const std::string& now_text, const std::string& business_date) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(stock::reverse_source_movements(db, stock::SourceType::invoice, invoice_id, stock::MovementKind::sale_reversal,
                                        "", user_id, now_text, business_date));
    // Reads the lot rows, so it runs before they are dropped.
    TRY(stock::unsell_serials_of_invoice(db, invoice_id, now_text));
    // With `drop_lots` false the invoice's lot rows stay, although its stock movements have been
    // reversed.
    if (drop_lots) TRY(repo::delete_lots_of_invoice(db, invoice_id));
    return {};
}

Result<void> reverse_commissions(db::Db& db, std::int64_t invoice_id, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    return repo::reverse_invoice_commissions(db, invoice_id, now_text);
}

Result<void> delete_collected_receipts(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                       std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return repo::delete_receipts_of_deleted_invoice(db, invoice_id, now_text, user_id);
}

Result<void> mark_invoice_deleted(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                  std::int64_t user_id, const std::string& reason) {
    TDM_REQUIRES_WRITE_TX(db);
    // A false result means that no invoice was marked, and the caller gets it as not found instead
    // of a silent success.
    if (!TRY(repo::mark_invoice_deleted(db, invoice_id, now_text, user_id, reason))) return AppError::not_found();
    return {};
}

}  // namespace tdm::invoice
