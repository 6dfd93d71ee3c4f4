// The one write an industry profile makes to the reminder rules: switching a rule on or off and
// setting the intervals the profile gives, keeping the stored interval where it gives none. The
// rules themselves (one row per kind) are read and edited through ledger/reminder_rules.h.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// A kind without a rule row changes nothing.
Result<void> apply_reminder_rule_default(db::Db& db, std::string_view kind, bool enabled,
                                         std::optional<std::int64_t> interval_days,
                                         std::optional<std::int64_t> interval_km, const std::string& at);

}  // namespace tdm::repo
