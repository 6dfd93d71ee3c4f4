/*
 * Records tips on invoices and later pays out a staff member's unpaid ones together. The two steps
 * test different days: adding needs the invoice's own day open, paying needs the day of the payout
 * open. Each writes its audit entry after its change, in the same transaction.
 */
#include "services/ledger/tips.h"

#include "core/instant.h"
#include "db/contracts.h"
#include "db/repo/jobcards/jobcards.h"
#include "db/repo/ledger/cashbook_tips.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/ledger/cash_close.h"

namespace tdm::ledger {

Result<void> add_tip(db::Db& db, std::int64_t invoice_id, std::int64_t staff_id, std::int64_t amount_paisa,
                     const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto invoice_day = TRY(repo::live_invoice_date(db, invoice_id));
    if (!invoice_day) return AppError::not_found();
    // The tip's own instant `at` plays no part in this check, so a later tip on an invoice of a
    // closed day is refused.
    TRY(access::ensure_day_open(db, *invoice_day));
    if (!TRY(repo::staff_is_active(db, staff_id))) return AppError::validation("errors.staffGone");
    if (amount_paisa < 1 || amount_paisa > kMostCashPaisa) return AppError::validation("errors.paymentAmount");
    TRY(repo::insert_tip(db, new_ulid_at(at), invoice_id, staff_id, amount_paisa, at));
    return audit::write_audit(db, at, user_id,
                              {"tip", "invoice", invoice_id, std::nullopt,
                               Json{{"amountPaisa", amount_paisa}, {"staffId", staff_id}}, std::nullopt});
}

Result<std::int64_t> pay_tips(db::Db& db, std::int64_t staff_id, const std::string& today, const std::string& at,
                              std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(access::ensure_day_open(db, today));
    // The answer is the number of tips paid, not their sum, and the audit entry records that same
    // number. Zero means no tip was waiting, and the call fails before an audit entry is written.
    const std::int64_t paid = TRY(repo::pay_out_tips(db, staff_id, at, today, user_id));
    if (paid == 0) return AppError::validation("errors.noTips");
    TRY(audit::write_audit(db, at, user_id,
                           {"pay_tips", "staff", staff_id, std::nullopt, Json{{"tips", paid}}, std::nullopt}));
    return paid;
}

}  // namespace tdm::ledger
