// Invoice corrections: edit_invoice, delete_invoice.
//
// Both work on the invoice's own business date (never today's), refuse a deleted invoice, a
// closed day, an invoice with live credit notes and the new bill of an exchange, and undo the
// old effects of the invoice through the reversal service, all in one transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/invoice_draft.h"
#include "core/result.h"
#include "core/wire.h"
#include "db/repo/invoice/invoices.h"
#include "services/app_state.h"

namespace tdm::commands::invoice_corrections_commands {

// Replaces the invoice's content with the corrected draft under its own number, date and
// warehouse; answers the corrected invoice.
Result<repo::InvoiceView> edit_invoice(AppState& state, const Caller& caller, std::int64_t id,
                                       invoice::InvoiceDraft draft, std::string reason);
// Undoes every effect of the invoice and marks it deleted.
Result<wire::Unit> delete_invoice(AppState& state, const Caller& caller, std::int64_t id, std::string reason);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::invoice_corrections_commands
