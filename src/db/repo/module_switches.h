// The business_modules table: one row per module id with its on/off switch. Which ids exist and
// what they require is the modules service's; here an id is just the stored text.
//
// Invariant: a row's updated_at and updated_by change only when its enabled value does.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// The stored switch of the module (any integer but 0 is on); nothing when the id has no row or a
// NULL switch.
Result<std::optional<std::int64_t>> module_switch(db::Db& db, std::string_view module_id);

// The ids of the modules switched on, in byte order.
Result<std::vector<std::string>> enabled_module_ids(db::Db& db);

// Inserts or updates the module's row.
Result<void> save_module_switch(db::Db& db, std::string_view module_id, bool enabled, const std::string& at,
                                std::int64_t user_id);

}  // namespace tdm::repo
