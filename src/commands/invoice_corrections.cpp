// Invoice corrections: edit_invoice, delete_invoice.
#include "commands/invoice_corrections.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/phone.h"
#include "core/text_checks.h"
#include "services/invoice/corrections.h"
#include "services/invoice/draft_text.h"
#include "services/shop_country.h"

namespace tdm::commands::invoice_corrections_commands {

Result<repo::InvoiceView> edit_invoice(AppState& state, const Caller& caller, std::int64_t id,
                                       invoice::InvoiceDraft draft, std::string reason) {
    std::string clean_reason = TRY(require_reason(reason));
    // Read before run_write because it takes the state and not the transaction's connection. The
    // answer decides how check_draft_text treats the draft.
    bool pk = TRY(phone::shop_is_pk_locked(state));
    // From here on only checked is used. A draft refused for its text ends the command before a
    // write is started.
    auto checked = TRY(invoice::check_draft_text(draft, pk));

    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::InvoiceView> {
        // Takes the whole user, where delete_invoice below needs only the id.
        auto edit = TRY(invoice::edit_invoice(w.db, id, checked, caller.user, clean_reason, w.at));
        // The explicit move matters: a member of a local variable is not moved automatically on
        // return, so without it the whole invoice view would be copied.
        return std::move(edit.after);
    });
}

Result<wire::Unit> delete_invoice(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    // The checked reason, not the typed one, is handed to the service. A missing reason is refused
    // before the invoice is looked at.
    std::string clean_reason = TRY(require_reason(reason));

    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        TRY(invoice::delete_invoice(w.db, id, caller.user.id, clean_reason, w.at));
        return wire::Unit{};
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&edit_invoice>("edit_invoice", needs(access::Permission::canEditInvoice),
                                    {"id", "draft", "reason"})
            .writing(stale::sale()),
        bind_command<&delete_invoice>("delete_invoice", needs(access::Permission::canDeleteInvoice), {"id", "reason"})
            .writing(stale::sale()),
    };
}

}  // namespace tdm::commands::invoice_corrections_commands
