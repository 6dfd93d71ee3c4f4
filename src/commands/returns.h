// Credit notes: create_return, list_returns.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "db/repo/invoice/returns.h"
#include "services/app_state.h"
#include "services/invoice/credit_notes.h"

namespace tdm::commands::returns_commands {

// Writes one credit note (needs canEditInvoice) and answers it.
Result<repo::ReturnView> create_return(AppState& state, const Caller& caller, invoice::ReturnInput input);
// The live credit notes of an invoice, oldest first; an unknown invoice gives an empty list.
Result<std::vector<repo::ReturnView>> list_returns(AppState& state, std::int64_t invoiceId);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::returns_commands
