// Vehicles of customers: find_vehicle, save_vehicle, delete_vehicle. All three work only while
// the module "vehicles" is on; the writers answer the owner's whole customer record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "db/repo/customers/customers.h"
#include "services/app_state.h"

namespace tdm::commands::vehicles_commands {

// Null when no live vehicle has the registration key of `regNo`.
Result<std::optional<repo::VehicleLookup>> find_vehicle(AppState& state, std::string regNo);
Result<repo::CustomerDetail> save_vehicle(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                          repo::VehicleData input);
Result<repo::CustomerDetail> delete_vehicle(AppState& state, const Caller& caller, std::int64_t id, std::string reason);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::vehicles_commands
