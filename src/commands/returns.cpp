// Credit notes: create_return, list_returns.
#include "commands/returns.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/text_checks.h"

namespace tdm::commands::returns_commands {

Result<repo::ReturnView> create_return(AppState& state, const Caller& caller, invoice::ReturnInput input) {
    // A refused reason ends the call before a write begins; the checked text is passed beside the
    // input, which still holds the raw one.
    std::string reason = TRY(require_reason(input.reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::ReturnView> {
        // The service answers only the new note's id, so the view is loaded through the same w.db,
        // where the note is already visible.
        std::int64_t id =
            TRY(invoice::create_return_tx(w.db, caller.user, input, to_text(input.refundMethod), reason, w.now, w.at));
        return repo::load_return_view(w.db, id);
    });
}

Result<std::vector<repo::ReturnView>> list_returns(AppState& state, std::int64_t invoiceId) {
    auto conn = state.lock_db();
    auto ids = TRY(repo::live_return_ids(*conn, invoiceId));
    std::vector<repo::ReturnView> views;
    views.reserve(ids.size());
    // One note that fails to load fails the whole list, so a caller never gets a shortened one.
    for (std::int64_t id : ids) views.push_back(TRY(repo::load_return_view(*conn, id)));
    return views;
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // A credit note makes the same families stale as a sale does.
    return {
        bind_command<&create_return>("create_return", needs(access::Permission::canEditInvoice), {"input"})
            .writing(stale::sale()),
        bind_command<&list_returns>("list_returns", kSession, {"invoiceId"}).reads(),
    };
}

}  // namespace tdm::commands::returns_commands
