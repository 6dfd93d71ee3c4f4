// Sale counter commands: preview_invoice, save_invoice.
#include "commands/sales.h"

#include "commands/write.h"
#include "core/money.h"
#include "core/text_checks.h"
#include "services/business_day.h"
#include "services/invoice/view.h"
#include "services/modules.h"
#include "core/phone.h"
#include "services/shop_country.h"

namespace tdm::commands::sales {
namespace {

// The part of the bill the customer pays from store credit (0 for a sale paid in full).
Result<std::int64_t> store_credit_part(db::Db& db, const invoice::InvoiceDraft& draft) {
    if (draft.payInFull) return std::int64_t{0};
    const auto store_credit = TRY(invoice::store_credit_payment_type_id(db));
    if (!store_credit) return std::int64_t{0};
    std::int64_t part = 0;
    for (const auto& p : draft.payments) {
        if (p.paymentTypeId == *store_credit) part += p.amountPaisa;
    }
    return part;
}

}  // namespace

Result<InvoicePreview> preview_invoice(AppState& state, const Caller& caller, invoice::InvoiceDraft draft,
                                       std::optional<std::int64_t> editingId) {
    const Instant now = caller.now;
    const auto& user = caller.user;
    auto conn = state.lock_db();
    std::optional<repo::StoredInvoice> editing;
    std::string day;
    if (editingId) {
        editing = TRY(repo::load_invoice_row(*conn, *editingId));
        day = TRY(stored_date(editing->businessDate));
    } else {
        day = TRY(business_date(*conn, now));
    }
    const auto built = TRY(invoice::build_invoice(*conn, draft, day, user.id, user.role,
                                                  editing ? &*editing : nullptr, false));
    const std::int64_t store_credit = TRY(store_credit_part(*conn, draft));

    InvoicePreview preview;
    preview.lines = built.resolved;
    preview.totals = built.totals;
    preview.payments = built.paymentTotals;
    preview.previousBalancePaisa = built.previousBalancePaisa;
    const std::int64_t owed = TRY(money::checked_add(built.previousBalancePaisa, built.paymentTotals.creditPaisa));
    preview.balanceAfterPaisa =
        TRY(money::checked_sub(TRY(money::checked_add(owed, store_credit)), draft.collectPreviousPaisa));
    preview.warnings = built.warnings;
    preview.nextDueKm = built.nextDueKm;
    preview.expectedVisitDate = built.expectedVisitDate;
    preview.loyaltyPointsEarned = built.loyaltyPointsEarned;
    if (draft.customerId && TRY(modules::is_module_on(*conn, Module::loyalty))) {
        preview.loyaltyPointsAvailable = TRY(invoice::available_loyalty_points(*conn, *draft.customerId, editingId));
    }
    preview.exchangeUsedPaisa = built.exchangeUsedPaisa;
    preview.exchangeLeftPaisa = built.exchangeLeftPaisa;
    return preview;
}

Result<repo::InvoiceView> save_invoice(AppState& state, const Caller& caller, invoice::InvoiceDraft draft) {
    const auto& user = caller.user;
    const bool pk = TRY(phone::shop_is_pk_locked(state));
    const auto checked = TRY(invoice::check_draft_text(draft, pk));
    if (checked.exchangeCreditPaisa != 0) return AppError::validation("errors.exchange");
    // The saved view is made before the commit, its lines from what the save wrote; its QR picture
    // is drawn from the moment the bill's number is known, while the rows are written and the
    // commit runs.
    auto saved = TRY(run_write(state, caller, [&](WriteScope& w) -> Result<invoice::ViewBeingPictured> {
        auto created = TRY(invoice::create_invoice(w.db, checked, user.id, user.role, w.now, w.at,
                                                   invoice::SavedView::answer));
        return invoice::load_saved_invoice_view(w.db, created.invoiceId, std::move(*created.receiptQr),
                                                std::move(created.writtenItems));
    }));
    return std::move(saved).finish();
}

}  // namespace tdm::commands::sales
