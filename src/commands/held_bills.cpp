// Held bills: hold_bill, list_held, take_held.
#include "commands/held_bills.h"

#include "commands/command.h"
#include "services/invoice/held_bills.h"

namespace tdm::commands::held_bills_commands {

Result<std::vector<repo::HeldBill>> hold_bill(AppState& state, const Caller& caller, std::string label,
                                              std::string payload) {
    // The lock is taken and the transaction opened directly, not through run_write, which is what
    // keeps the gate and closed-day check out.
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    // The list is built before the commit but answered only after it succeeds, so a failed commit
    // yields an error and not a list showing an unsaved bill.
    auto bills = TRY(invoice::hold_bill(*conn, label, payload, instant_text(caller.now), caller.user.id));
    TRY(tx.commit());
    return bills;
}

Result<std::vector<repo::HeldBill>> list_held(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_held_rows(*conn);
}

Result<repo::HeldBill> take_held(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    // Reading and removing share one transaction under one lock, so two tills recalling the same
    // id cannot both get the bill: the second finds it gone.
    auto tx = TRY(db::WriteTx::begin(*conn));
    auto bill = TRY(invoice::take_held_bill(*conn, id));
    TRY(tx.commit());
    return bill;
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&hold_bill>("hold_bill", kSession, {"label", "payload"}).writing({"held"}),
        bind_command<&list_held>("list_held", kSession).reads(),
        bind_command<&take_held>("take_held", kSession, {"id"}).writing({"held"}),
    };
}

}  // namespace tdm::commands::held_bills_commands
