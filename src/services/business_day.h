// The shop's business day and time zone, read from its settings.
#pragma once

#include <string>

#include "core/instant.h"
#include "core/result.h"

namespace tdm::db {
class Db;
}

namespace tdm {

class AppState;

// The shop's business day of an instant, from its time-zone and start-hour settings, read afresh.
// REQUIRES: connection locked.
Result<std::string> business_date(db::Db& db, Instant at);

// The shop's time zone. Takes the connection lock itself: call it without holding the lock.
Result<const date::time_zone*> shop_time_zone(AppState& state);

}  // namespace tdm
