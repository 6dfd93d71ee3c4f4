// Warranty lookup and status: warranty_lookup, set_warranty_status.
#include "commands/warranty.h"

#include "commands/command.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/invoice/warranties.h"

namespace tdm::commands::warranty_commands {

Result<std::vector<repo::WarrantyRow>> warranty_lookup(AppState& state, const Caller& caller, std::string q) {
    // Runs before the lock, so a refused text does not wait for the connection.
    TRY(require_search_text(q));
    auto conn = state.lock_db();
    // Uses the instant of the call carried by the caller instead of reading the clock again.
    return invoice::lookup_warranties(*conn, q, caller.now);
}

Result<wire::Unit> set_warranty_status(AppState& state, const Caller& caller, std::int64_t id, std::string status,
                                       std::string note) {
    // Status and note are checked together before the transaction; the body below works only with
    // the checked result.
    const auto change = TRY(invoice::checked_warranty_status(status, note));
    // This overload of run_write passes the clock gate and names no module.
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        // An error here leaves the body early, so nothing is committed.
        TRY(invoice::set_warranty_status(w.db, id, change, w.at, caller.user.id));
        return wire::Unit{};
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&warranty_lookup>("warranty_lookup", kSession, {"q"}).reads(),
        bind_command<&set_warranty_status>("set_warranty_status", kSession, {"id", "status", "note"})
            .writing({"warranties"}),
    };
}

}  // namespace tdm::commands::warranty_commands
