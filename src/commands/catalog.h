// Product categories and brands: list_categories, save_category, delete_category, list_brands,
// save_brand, delete_brand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "db/repo/catalog/categories.h"
#include "services/app_state.h"

// Not "catalog": that would hide tdm::catalog (the command catalogue) inside tdm::commands.
namespace tdm::commands::catalog_commands {

Result<std::vector<repo::Category>> list_categories(AppState& state);
Result<std::vector<repo::Category>> save_category(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                                  repo::CategoryInput input);
Result<std::vector<repo::Category>> delete_category(AppState& state, const Caller& caller, std::int64_t id,
                                                    std::string reason);
Result<std::vector<repo::Brand>> list_brands(AppState& state);
Result<std::vector<repo::Brand>> save_brand(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                            std::string name, bool isActive);
Result<std::vector<repo::Brand>> delete_brand(AppState& state, const Caller& caller, std::int64_t id,
                                              std::string reason);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::catalog_commands
