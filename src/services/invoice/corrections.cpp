/*
 * Replaces or removes a stored bill by undoing what it did before writing anything new. An edit
 * loads the live row, runs its refusals, builds the corrected bill while the old one still stands,
 * reverses the old effects and stock, and lets rewrite_invoice store the new content under the
 * same id, warehouse and date. A deletion shares most of the checks and the reversal, but ends
 * with the deleted mark and a refreshed customer balance. The view for the audit entry has to be
 * loaded before the reversal. A failing step returns at once, so undoing the writes already made
 * is left to the caller's transaction.
 */
#include "services/invoice/corrections.h"

#include "core/text_checks.h"
#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/invoice/invoice_correction_marks.h"
#include "db/repo/settings.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/customers/customer_balance.h"
#include "services/invoice/bill_effects.h"
#include "services/invoice/build.h"
#include "services/invoice/reversal.h"
#include "services/invoice/rewards.h"
#include "services/invoice/save.h"
#include "services/invoice/stock.h"
#include "services/invoice/view.h"
#include "services/ledger/reminders.h"

namespace tdm::invoice {

namespace {

// A live invoice, or NotFound.
Result<repo::StoredInvoice> load_live_invoice(db::Db& db, std::int64_t id) {
    auto row = TRY(repo::load_invoice_row(db, id));
    if (row.deletedAt) return AppError::not_found();
    return row;
}

// The stored GST number stays, without drawing a new one, while the bill stays a GST invoice and
// the typed number is empty or the same; otherwise the number is assigned as for a new bill.
Result<std::optional<std::string>> edited_gst_number(db::Db& db, const InvoiceDraft& draft,
                                                     const repo::StoredInvoice& stored,
                                                     const repo::InvoiceSettings& settings) {
    // With "G-7" stored on a bill that stays a GST invoice, an empty or "G-7" draft keeps it,
    // while "G-9" goes on to the assignment. A bill that had no GST number also falls through,
    // even when nothing was typed.
    if (stored.gstInvoiceNo && draft.gstInvoice &&
        (draft.gstInvoiceNo.empty() || draft.gstInvoiceNo == *stored.gstInvoiceNo)) {
        return stored.gstInvoiceNo;
    }
    // Also reached when the draft is no longer a GST invoice, so the answer may be empty.
    return assign_gst_invoice_no(db, draft, settings, stored.businessDate, stored.id);
}

// Writes the corrected content through the same steps that save a new sale.
Result<void> rewrite_invoice(db::Db& db, const repo::StoredInvoice& stored, const InvoiceDraft& draft,
                             const BuiltInvoice& built, const repo::InvoiceSettings& settings, const std::string& date,
                             std::int64_t user_id, const std::string& now_text) {
    std::int64_t id = stored.id;
    auto gst_no = TRY(edited_gst_number(db, draft, stored, settings));
    // The warehouse comes from the stored row, not from the build, and is the same one the stock
    // step below takes the goods from.
    auto row = new_invoice_row(draft, built, date, built.expectedVisitDate, stored.warehouseId, gst_no);
    TRY(update_invoice_row(db, id, row, now_text, user_id));
    auto staff = invoice_staff_roles(draft);
    // Stock, commissions, services and rewards are tied to their lines by these ids, so the
    // children must be written before them.
    auto item_ids =
        TRY(write_invoice_children(db, id, built.lines, built.totals.lines, built.payments, staff, now_text));
    TRY(stock_out_invoice(db, id, stored.warehouseId, built.lines, item_ids, draft.lines, settings.sellZeroStock,
                          user_id, now_text, date));
    TRY(record_staff_commissions(db, id, item_ids, built.lines, built.totals.lines, draft, user_id, date, now_text));
    TRY(link_invoice_services(db, id, draft, built.lines, item_ids, date, now_text));
    TRY(record_invoice_rewards(db, id, draft, built, item_ids, date, now_text, user_id));
    TRY(record_vehicle_visit(db, id, draft, built, date, now_text, user_id));
    TRY(record_collected_payment(db, id, draft, date, now_text, user_id));
    TRY(repo::count_invoice_edit(db, id));
    // The customer who now holds the bill, and the one who lost it, get fresh balances and reminders.
    TRY(mark_first_visit(db, draft.customerId, date, now_text));
    // A customer who stays on the bill is handled once: with 4 stored and 9 in the draft both
    // calls run, with 4 in both only the first does.
    if (stored.customerId != draft.customerId) TRY(mark_first_visit(db, stored.customerId, date, now_text));
    return {};
}

}  // namespace

// The refusals ahead of the build look only at the stored invoice, so they are given whatever the
// draft contains.
Result<InvoiceEdit> edit_invoice(db::Db& db, std::int64_t id, const InvoiceDraft& draft, const UserPublic& user,
                                 const std::string& reason, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    auto stored = TRY(load_live_invoice(db, id));
    TRY(require_not_exchange_bill(db, id));
    TRY(access::ensure_day_open(db, stored.businessDate));
    TRY(require_no_live_returns(db, id));
    InvoiceEdit edit;
    edit.before = TRY(load_invoice_view(db, id));
    std::string date = TRY(stored_date(stored.businessDate));
    // The old bill's effects are still stored at this point, so the build is told which invoice is
    // being edited.
    auto built = TRY(build_invoice(db, draft, date, user.id, user.role, {.saving = true, .editing = &stored}));
    auto settings = TRY(repo::load_invoice_settings(db));

    // The old effects and stock go first because the rewrite records its own under the same
    // invoice id, and a later reversal would meet both. The two flags are the opposite of those
    // delete_invoice passes.
    TRY(reverse_invoice_effects(db, id, false, now_text));
    TRY(reverse_invoice_stock(db, id, true, user.id, now_text, date));
    TRY(rewrite_invoice(db, stored, draft, built, settings, date, user.id, now_text));

    // Loaded again after the rewrite, so that the answer and the audit entry show the bill as
    // stored rather than as typed.
    edit.after = TRY(load_invoice_view(db, id));
    TRY(audit::write_audit(db, now_text, user.id,
                           {"update", "invoice", id, wire::write(edit.before), wire::write(edit.after), reason}));
    return edit;
}

Result<repo::InvoiceView> delete_invoice(db::Db& db, std::int64_t id, std::int64_t user_id, const std::string& reason,
                                         const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    auto stored = TRY(load_live_invoice(db, id));
    TRY(access::ensure_day_open(db, stored.businessDate));
    TRY(require_no_live_returns(db, id));
    auto before = TRY(load_invoice_view(db, id));

    TRY(reverse_invoice_effects(db, id, true, now_text));
    TRY(reverse_invoice_stock(db, id, false, user_id, now_text, stored.businessDate));
    TRY(reverse_commissions(db, id, now_text));
    TRY(delete_collected_receipts(db, id, now_text, user_id));
    TRY(mark_invoice_deleted(db, id, now_text, user_id, reason));
    // Runs after the receipts are gone and the bill is marked, so the balance and the reminders
    // are worked out from the state the deletion leaves. A bill without a customer skips both.
    if (stored.customerId) {
        TRY(balance::update_customer_balance(db, *stored.customerId, now_text));
        TRY(reminders::rebuild_reminder_schedule(db, stored.customerId, now_text));
    }
    TRY(audit::write_audit(db, now_text, user_id,
                           {"delete", "invoice", id, wire::write(before), std::nullopt, reason}));
    return before;
}

}  // namespace tdm::invoice
