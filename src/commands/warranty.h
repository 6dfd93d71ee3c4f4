// Warranty lookup and status: warranty_lookup, set_warranty_status. No module switch; any
// signed-in user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "core/wire.h"
#include "db/repo/invoice/warranties.h"
#include "services/app_state.h"

namespace tdm::commands::warranty_commands {

// The warranties of live invoices whose serial number, invoice number or customer's phone is
// exactly `q` (by their keys), latest ending first, at most 100; a `q` of fewer than 3 bytes
// after trimming answers an empty list without searching.
Result<std::vector<repo::WarrantyRow>> warranty_lookup(AppState& state, const Caller& caller, std::string q);
// Moves a warranty to "active", "claimed" or "void" from any status and appends the note.
Result<wire::Unit> set_warranty_status(AppState& state, const Caller& caller, std::int64_t id, std::string status,
                                       std::string note);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::warranty_commands
