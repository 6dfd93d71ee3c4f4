// Printing commands: print_window, product_labels, invoice_settings, save_invoice_settings.
#include "commands/printing.h"

#include "commands/command.h"
#include "commands/write.h"
#include "services/print_hook.h"

namespace tdm::commands::printing_commands {

Result<wire::Unit> print_window() {
    auto print = print_hook::get();
    // A missing hook counts as success, so the page gets the same answer as after a real print and
    // cannot tell the two apart.
    if (!print) return wire::Unit{};
    // The hook reports by exception to the rule: an empty result means it worked, a filled one
    // holds the error text. "no printer" would reach the caller as the internal error "print: no
    // printer".
    if (auto failure = print()) return AppError::internal("print: " + *failure);
    return wire::Unit{};
}

Result<std::vector<labels::Label>> product_labels(AppState& state, std::vector<std::int64_t> variantIds,
                                                  std::int64_t copies) {
    // No check is made here; the limits on ids and copies are applied by labels::product_labels,
    // which runs with the connection already held.
    auto conn = state.lock_db();
    return labels::product_labels(*conn, variantIds, copies);
}

Result<repo::InvoiceSettings> invoice_settings(AppState& state) {
    auto conn = state.lock_db();
    return repo::load_invoice_settings(*conn);
}

Result<repo::InvoiceSettings> save_invoice_settings(AppState& state, const Caller& caller,
                                                    repo::InvoiceSettings input) {
    const UserPublic& admin = caller.user;
    // The checked settings are what the lambda saves, not the raw input. A refused value returns
    // here, before any write begins.
    auto settings = TRY(catalog::checked_invoice_settings(input));

    // No clock gate: settings can be saved while the clock awaits confirmation.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<repo::InvoiceSettings> {
        TRY(catalog::save_invoice_settings(w.db, settings, w.at, admin.id));
        // Loaded again after the save, so the page shows what is stored and not an echo of what it
        // sent.
        return repo::load_invoice_settings(w.db);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // print_window is the one public entry: it takes neither state nor caller, so it has no
    // parameter names to list and gives a description instead.
    return {
        bind_command<&print_window>("print_window", kPublic,
                                    "Opens the system print dialog for the main window. The page shows only the print "
                                    "layout\nunder `@media print`.")
            .reads(),
        bind_command<&product_labels>("product_labels", kSession, {"variantIds", "copies"}).reads(),
        bind_command<&invoice_settings>("invoice_settings", kSession).reads(),
        bind_command<&save_invoice_settings>("save_invoice_settings", kAdmin, {"input"})
            .writing({"invoiceSettings", "posContext"}),
    };
}

}  // namespace tdm::commands::printing_commands
