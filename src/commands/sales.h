// The sale counter's commands around the invoice engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/invoice/invoices.h"
#include "services/app_state.h"
#include "services/invoice/lines.h"
#include "services/invoice/math.h"
#include "services/invoice/payments.h"
#include "services/invoice/view.h"

namespace tdm::commands::sales_commands {

// What the counter shows while a bill is typed.
struct InvoicePreview {
    std::vector<invoice::ResolvedLine> lines;
    invoice::Totals totals;
    invoice::PaymentTotals payments;
    std::int64_t previousBalancePaisa = 0;  // the customer's balance before this bill
    std::int64_t balanceAfterPaisa = 0;     // after this bill and any collection
    std::vector<invoice::Warning> warnings;
    std::optional<std::int64_t> nextDueKm;
    std::optional<std::string> expectedVisitDate;
    std::int64_t loyaltyPointsEarned = 0;
    std::optional<std::int64_t> loyaltyPointsAvailable;
    std::int64_t exchangeUsedPaisa = 0;
    std::int64_t exchangeLeftPaisa = 0;
};
TDM_DOCS(InvoicePreview, "", {"previousBalancePaisa", "The customer's balance before this bill."},
         {"balanceAfterPaisa", "Balance after this bill and any collection."},
         {"warnings", "Warnings that do not stop saving (i18n keys with the line number, 0 = whole bill)."},
         {"loyaltyPointsEarned", "Loyalty: points this bill earns, and what the customer can spend (module on)."},
         {"exchangeUsedPaisa", "Exchange: the credit this bill uses, and what is left for the customer."})
TDM_RECORD(InvoicePreview, lines, totals, payments, previousBalancePaisa, balanceAfterPaisa, warnings, nextDueKm,
           expectedVisitDate, loyaltyPointsEarned, loyaltyPointsAvailable, exchangeUsedPaisa, exchangeLeftPaisa)

// Prices and checks a draft without storing anything; with `editingId`, as an edit of that
// invoice on its own business date.
Result<InvoicePreview> preview_invoice(AppState& state, const Caller& caller, invoice::InvoiceDraft draft,
                                       std::optional<std::int64_t> editingId);
// Stores a new sale and answers it as loaded after the commit.
Result<repo::InvoiceView> save_invoice(AppState& state, const Caller& caller, invoice::InvoiceDraft draft);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::sales_commands
