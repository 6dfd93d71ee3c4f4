// The clock mark and the write gate.
#pragma once

#include "db/connection.h"
#include "result.h"
#include "services/time.h"

namespace tdm::clock_guard {

// Moves the clock mark forward to `now` while the clock is trusted.
// REQUIRES: connection locked, write transaction open.
Result<void> advance_clock_mark(db::Db& db, Instant now);

}  // namespace tdm::clock_guard
