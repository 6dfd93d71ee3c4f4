// Exchanges: exchange_value, exchange.
#include "commands/exchanges.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/invoice/exchanges.h"
#include "services/invoice/view.h"
#include "services/modules.h"

namespace tdm::commands::exchanges_commands {

// Only values the goods. The module check and the calculation share one lock, so the module
// setting cannot be changed through this connection between the two.
Result<std::int64_t> exchange_value(AppState& state, std::int64_t invoiceId, std::vector<repo::ReturnLine> lines) {
    auto conn = state.lock_db();
    TRY(modules::require_module(*conn, Module::exchanges));
    return invoice::exchange_value(*conn, invoiceId, lines);
}

Result<ExchangeResult> exchange(AppState& state, const Caller& caller, ExchangeInput input) {
    std::string reason = TRY(require_reason(input.reason));
    // Compared exactly, and required even when the new bill costs more than the goods returned.
    // "none" and "collected" can appear in the result but are refused as input.
    if (input.settlement != "refunded" && input.settlement != "store_credit") {
        return AppError::validation("errors.exchange");
    }
    // Lines, draft and settlement are moved out of input, so input must not be read for them below
    // this point; the settlement check has to stay above it.
    const invoice::ExchangeRequest request{input.invoiceId, std::move(input.lines), reason, std::move(input.draft),
                                           std::move(input.settlement)};

    // Only the id leaves the transaction; a refusal inside returns from here, before anything is
    // read back.
    const std::int64_t exchange_id =
        TRY(run_write(state, caller, Module::exchanges, [&](WriteScope& w) -> Result<std::int64_t> {
            auto row = TRY(invoice::exchange(w.db, caller.user, request, w.now, w.at));
            return row.id;
        }));

    // Read back after the commit under a fresh lock: the exchange stands even if this fails.
    auto conn = state.lock_db();
    // This row leads to the rest: returnId finds the credit note and newInvoiceId the new bill.
    auto row = TRY(repo::load_exchange_row(*conn, exchange_id));
    ExchangeResult result;
    result.id = exchange_id;
    result.creditNote = TRY(repo::load_return_view(*conn, row.returnId));
    result.invoice = TRY(invoice::load_invoice_view(*conn, row.newInvoiceId));
    result.differencePaisa = row.differencePaisa;
    // Taken from the stored row, not from the request, so a caller who sent "refunded" may get a
    // different word back.
    result.settlement = row.settlement;
    return result;
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&exchange_value>("exchange_value", needs(access::Permission::canEditInvoice),
                                      {"invoiceId", "lines"})
            .reads(),
        bind_command<&exchange>("exchange", needs(access::Permission::canEditInvoice), {"input"})
            .writing(stale::sale()),
    };
}

}  // namespace tdm::commands::exchanges_commands
