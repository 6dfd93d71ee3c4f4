// Invoice corrections: edit_invoice, delete_invoice.
#include "commands/invoice_corrections.h"

#include "commands/write.h"
#include "core/text_checks.h"
#include "db/repo/invoice/invoice_correction_marks.h"
#include "services/access/clock_guard.h"
#include "services/customer_balance.h"
#include "services/invoice/invoice.h"
#include "core/phone.h"
#include "services/invoice/view.h"
#include "services/reminders.h"
#include "services/invoice/reversal.h"
#include "services/shop_country.h"

namespace tdm::commands::invoice_corrections {

namespace {

// A live invoice, or NotFound.
Result<repo::StoredInvoice> load_live_invoice(db::Db& db, std::int64_t id) {
    auto row = TRY(repo::load_invoice_row(db, id));
    if (row.deletedAt) return AppError::not_found();
    return row;
}

// The stored GST number stays, without drawing a new one, while the bill stays a GST invoice and
// the typed number is empty or the same; otherwise the number is assigned as for a new bill.
Result<std::optional<std::string>> edited_gst_number(db::Db& db, const invoice::InvoiceDraft& draft,
                                                     const repo::StoredInvoice& stored,
                                                     const repo::InvoiceSettings& settings) {
    if (stored.gstInvoiceNo && draft.gstInvoice &&
        (draft.gstInvoiceNo.empty() || draft.gstInvoiceNo == *stored.gstInvoiceNo)) {
        return stored.gstInvoiceNo;
    }
    return invoice::assign_gst_invoice_no(db, draft, settings, stored.businessDate, stored.id);
}

// Writes the corrected content through the same steps that save a new sale.
Result<void> rewrite_invoice(db::Db& db, const repo::StoredInvoice& stored, const invoice::InvoiceDraft& draft,
                             const invoice::BuiltInvoice& built, const repo::InvoiceSettings& settings,
                             const std::string& date, std::int64_t user_id, const std::string& now_text) {
    std::int64_t id = stored.id;
    auto gst_no = TRY(edited_gst_number(db, draft, stored, settings));
    auto row = invoice::new_invoice_row(draft, built, date, built.expectedVisitDate, stored.warehouseId, gst_no);
    TRY(invoice::update_invoice_row(db, id, row, now_text, user_id));
    auto staff = invoice::invoice_staff_roles(draft);
    auto item_ids = TRY(invoice::write_invoice_children(db, id, built.lines, built.totals.lines, built.payments,
                                                        staff, now_text));
    TRY(invoice::stock_out_invoice(db, id, stored.warehouseId, built.lines, item_ids, draft.lines,
                                   settings.sellZeroStock, user_id, now_text, date));
    TRY(invoice::record_staff_commissions(db, id, item_ids, built.lines, built.totals.lines, draft, user_id, date,
                                          now_text));
    TRY(invoice::link_invoice_services(db, id, draft, built.lines, item_ids, date, now_text));
    TRY(invoice::record_invoice_rewards(db, id, draft, built, item_ids, date, now_text, user_id));
    TRY(invoice::record_vehicle_visit(db, id, draft, built, date, now_text, user_id));
    TRY(invoice::record_collected_payment(db, id, draft, date, now_text, user_id));
    TRY(repo::count_invoice_edit(db, id));
    // The customer who now holds the bill, and the one who lost it, get fresh balances and reminders.
    TRY(invoice::mark_first_visit(db, draft.customerId, date, now_text));
    if (stored.customerId != draft.customerId) TRY(invoice::mark_first_visit(db, stored.customerId, date, now_text));
    return {};
}

}  // namespace

Result<repo::InvoiceView> edit_invoice(AppState& state, const Caller& caller, std::int64_t id,
                                       invoice::InvoiceDraft draft, std::string reason) {
    const auto& user = caller.user;
    std::string clean_reason = TRY(require_reason(reason));
    bool pk = TRY(phone::shop_is_pk_locked(state));
    auto checked = TRY(invoice::check_draft_text(draft, pk));

    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::InvoiceView> {
        auto stored = TRY(load_live_invoice(w.db, id));
        TRY(invoice::require_not_exchange_bill(w.db, id));
        TRY(access::ensure_day_open(w.db, stored.businessDate));
        TRY(invoice::require_no_live_returns(w.db, id));
        auto before = TRY(invoice::load_invoice_view(w.db, id));
        std::string date = TRY(stored_date(stored.businessDate));
        auto built = TRY(invoice::build_invoice(w.db, checked, date, user.id, user.role, &stored, true));
        auto settings = TRY(repo::load_invoice_settings(w.db));

        TRY(invoice::reverse_invoice_effects(w.db, id, false, w.at));
        TRY(invoice::reverse_invoice_stock(w.db, id, true, user.id, w.at, date));
        TRY(rewrite_invoice(w.db, stored, checked, built, settings, date, user.id, w.at));

        auto after = TRY(invoice::load_invoice_view(w.db, id));
        TRY(w.audit({"update", "invoice", id, wire::write(before), wire::write(after), clean_reason}));
        return after;
    });
}

Result<wire::Unit> delete_invoice(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    const auto& user = caller.user;
    std::string clean_reason = TRY(require_reason(reason));

    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        auto stored = TRY(load_live_invoice(w.db, id));
        TRY(access::ensure_day_open(w.db, stored.businessDate));
        TRY(invoice::require_no_live_returns(w.db, id));
        auto before = TRY(invoice::load_invoice_view(w.db, id));

        TRY(invoice::reverse_invoice_effects(w.db, id, true, w.at));
        TRY(invoice::reverse_invoice_stock(w.db, id, false, user.id, w.at, stored.businessDate));
        TRY(invoice::reverse_commissions(w.db, id, w.at));
        TRY(invoice::delete_collected_receipts(w.db, id, w.at, user.id));
        TRY(invoice::mark_invoice_deleted(w.db, id, w.at, user.id, clean_reason));
        if (stored.customerId) {
            TRY(balance::update_customer_balance(w.db, *stored.customerId, w.at));
            TRY(reminders::rebuild_reminder_schedule(w.db, stored.customerId, w.at));
        }
        TRY(w.audit({"delete", "invoice", id, wire::write(before), std::nullopt, clean_reason}));
        return wire::Unit{};
    });
}

}  // namespace tdm::commands::invoice_corrections
