// Suppliers and staff: list_suppliers, save_supplier, delete_supplier, list_staff, save_staff.
//
// Suppliers are soft-deleted once their balance is settled; staff are never deleted, only
// switched off, and only an admin changes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "core/wire.h"
#include "db/repo/purchasing/suppliers.h"
#include "db/repo/staff.h"
#include "services/app_state.h"

namespace tdm::commands::parties_commands {

Result<std::vector<repo::Supplier>> list_suppliers(AppState& state, std::string q, bool includeInactive);
Result<repo::Supplier> save_supplier(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                     repo::SupplierData input);
Result<wire::Unit> delete_supplier(AppState& state, const Caller& caller, std::int64_t id, std::string reason);
Result<std::vector<repo::StaffMember>> list_staff(AppState& state, bool includeInactive);
// Answers the whole staff list after the change, inactive members included.
Result<std::vector<repo::StaffMember>> save_staff(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                                  repo::StaffData input);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::parties_commands
