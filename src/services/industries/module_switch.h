// One module switched on or off from the business-profile settings.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "services/modules.h"

namespace tdm::industries {

// Switching follows the modules' requirements (modules::toggle_module). A switch that changes no
// module writes nothing and audits nothing; otherwise the set is stored and audited "module_on"
// or "module_off". REQUIRES: connection locked, inside the caller's write transaction.
Result<void> switch_module(db::Db& db, Module module, bool enabled, std::int64_t admin_id, const std::string& at);

}  // namespace tdm::industries
