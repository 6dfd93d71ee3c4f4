// The customers whose reminders wait for a rebuild (reminder_pending, kept by triggers with every
// write to what the rebuild reads). Customer 0 stands for the whole shop.
//
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

inline constexpr std::int64_t kWholeShopPending = 0;

// Up to `limit` marked customers, smallest id first (so the whole shop's mark comes first).
Result<std::vector<std::int64_t>> pending_reminder_customers(db::Db& db, std::int64_t limit);
// Clears the mark of one customer, or every mark when `customer` is absent.
Result<void> clear_pending_reminders(db::Db& db, std::optional<std::int64_t> customer);
// Marks the whole shop: the schedule may hold anything (a file brought in from elsewhere).
Result<void> mark_whole_shop_pending(db::Db& db);

}  // namespace tdm::repo
