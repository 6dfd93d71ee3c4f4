// Sale counter commands: preview_invoice, save_invoice.
#include "commands/sales.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/phone.h"
#include "services/invoice/create.h"
#include "services/invoice/draft_text.h"
#include "services/invoice/preview.h"
#include "services/invoice/view.h"
#include "services/shop_country.h"

namespace tdm::commands::sales_commands {

Result<InvoicePreview> preview_invoice(AppState& state, const Caller& caller, invoice::InvoiceDraft draft,
                                       std::optional<std::int64_t> editingId) {
    auto conn = state.lock_db();
    auto bill = TRY(invoice::preview_bill(*conn, draft, editingId, caller.user, caller.now));
    auto& built = bill.built;

    InvoicePreview preview;
    preview.lines = std::move(built.resolved);
    preview.totals = std::move(built.totals);
    preview.payments = built.paymentTotals;
    preview.previousBalancePaisa = built.previousBalancePaisa;
    preview.balanceAfterPaisa = bill.balanceAfterPaisa;
    preview.warnings = std::move(built.warnings);
    preview.nextDueKm = built.nextDueKm;
    preview.expectedVisitDate = built.expectedVisitDate;
    preview.loyaltyPointsEarned = built.loyaltyPointsEarned;
    preview.loyaltyPointsAvailable = bill.loyaltyPointsAvailable;
    preview.exchangeUsedPaisa = built.exchangeUsedPaisa;
    preview.exchangeLeftPaisa = built.exchangeLeftPaisa;
    return preview;
}

Result<repo::InvoiceView> save_invoice(AppState& state, const Caller& caller, invoice::InvoiceDraft draft) {
    const auto& user = caller.user;
    const bool pk = TRY(phone::shop_is_pk_locked(state));
    const auto checked = TRY(invoice::check_counter_draft(draft, pk));
    // The saved view is made before the commit, its lines from what the save wrote; its QR picture
    // is drawn from the moment the bill's number is known, while the rows are written and the
    // commit runs.
    auto saved = TRY(run_write(state, caller, [&](WriteScope& w) -> Result<invoice::ViewBeingPictured> {
        auto created =
            TRY(invoice::create_invoice(w.db, checked, user.id, user.role, w.now, invoice::SavedView::answer));
        return invoice::load_saved_invoice_view(w.db, created.invoiceId, std::move(*created.receiptQr),
                                                std::move(created.writtenItems));
    }));
    return std::move(saved).finish();
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&preview_invoice>("preview_invoice", kSession, {"draft", "editingId"}).reads(),
        bind_command<&save_invoice>("save_invoice", kSession, {"draft"}).writing(stale::sale()),
    };
}

}  // namespace tdm::commands::sales_commands
