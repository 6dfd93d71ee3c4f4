// Exchanges: exchange_value, exchange.
//
// An exchange takes goods back from a stored invoice as a credit note (method "exchange") and
// saves a new bill for the same customer paid first by that credit, in one transaction; the
// exchanges row records how the difference was settled and locks the new bill against editing
// and deleting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/invoice_draft.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/invoice/invoices.h"
#include "db/repo/invoice/returns.h"
#include "services/app_state.h"

namespace tdm::commands::exchanges_commands {

struct ExchangeInput {
    std::int64_t invoiceId = 0;
    std::vector<repo::ReturnLine> lines;  // empty: everything not returned yet
    std::string reason;
    invoice::InvoiceDraft draft;  // the new bill, for the same customer as the original
    std::string settlement;       // credit left over: "refunded" (cash back) or "store_credit"
};
TDM_DOCS(ExchangeInput, "", {"lines", "What comes back (empty = everything not returned yet)."},
         {"draft", "The new bill (same customer as the original)."},
         {"settlement", "When the goods back are worth more than the new bill: \"refunded\" (cash) or\n"
                        "\"store_credit\" (customer's advance)."})
TDM_RECORD(ExchangeInput, invoiceId, lines, reason, draft, settlement)

struct ExchangeResult {
    std::int64_t id = 0;
    repo::ReturnView creditNote;
    repo::InvoiceView invoice;
    std::int64_t differencePaisa = 0;  // + the customer paid more, - the shop gave back (or kept as credit)
    std::string settlement;            // "none", "collected", "refunded" or "store_credit"
};
TDM_DOCS(ExchangeResult, "", {"differencePaisa", "+ the customer paid more, − the shop gave back (or kept as credit)."})
TDM_RECORD(ExchangeResult, id, creditNote, invoice, differencePaisa, settlement)

// What the goods coming back are worth, line by line as the credit note will refund them.
Result<std::int64_t> exchange_value(AppState& state, std::int64_t invoiceId, std::vector<repo::ReturnLine> lines);
Result<ExchangeResult> exchange(AppState& state, const Caller& caller, ExchangeInput input);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::exchanges_commands
