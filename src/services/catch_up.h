// The start-up catch-up of a set-up shop: due recurring expenses, loyalty-point expiry and the
// reminder schedule, in one transaction behind the clock gate.
#pragma once

#include <string>

#include "core/result.h"
#include "core/instant.h"

namespace tdm {
class AppState;
}

namespace tdm::catch_up {

// Behind the clock gate: a clock that is not trusted writes nothing and answers Clock.
// Takes the connection lock itself: call it without holding the lock.
Result<void> catch_up_on_startup(AppState& state, Instant now, const std::string& now_text);

}  // namespace tdm::catch_up
