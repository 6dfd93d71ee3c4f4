// The start-up catch-up of a set-up shop: due recurring expenses, loyalty-point expiry and the
// reminder schedule, in one transaction behind the clock gate.
#pragma once

#include <string>

#include "core/result.h"
#include "core/instant.h"
#include "db/connection.h"

namespace tdm {
class AppState;
}

namespace tdm::catch_up {

// Behind the clock gate: a clock that is not trusted writes nothing and answers Clock.
// Takes the connection lock itself: call it without holding the lock.
Result<void> catch_up_on_startup(AppState& state, Instant now, const std::string& now_text);

// The same on a connection of the caller's (a start that runs it beside the first answer).
// REQUIRES: no transaction is open on `conn`.
Result<void> catch_up_on_startup(db::Db& conn, Instant now, const std::string& now_text);

}  // namespace tdm::catch_up
