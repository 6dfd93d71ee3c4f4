// The shop's lookup lists: list_warehouses, save_warehouse, list_payment_types,
// save_payment_type, list_free_services, save_free_service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "db/repo/catalog/lookups.h"
#include "services/app_state.h"

namespace tdm::commands::lookups_commands {

// Needs only a session, and takes no Caller because the answer does not depend on who asks.
Result<std::vector<repo::Warehouse>> list_warehouses(AppState& state);
// Without an id a warehouse is added, with one that row is changed. A blank name is refused with
// "errors.nameRequired" before anything is written.
Result<std::vector<repo::Warehouse>> save_warehouse(AppState& state, const Caller& caller,
                                                    std::optional<std::int64_t> id, std::string name, bool isActive);
// Applies no filter on isCash or on the active flag.
Result<std::vector<repo::PaymentType>> list_payment_types(AppState& state);
// Answers the full list as it stands after the save, read inside the same write.
Result<std::vector<repo::PaymentType>> save_payment_type(AppState& state, const Caller& caller,
                                                         std::optional<std::int64_t> id, std::string name, bool isCash,
                                                         bool isActive);
// Can be called without the services module check that the save below passes through.
Result<std::vector<repo::FreeService>> list_free_services(AppState& state);
// Goes through the write gate for Module::services; the answer is the full list, read after the
// change.
Result<std::vector<repo::FreeService>> save_free_service(AppState& state, const Caller& caller,
                                                         std::optional<std::int64_t> id, std::string name,
                                                         std::int64_t sortOrder, bool isActive);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::lookups_commands
