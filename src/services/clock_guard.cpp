#include "services/clock_guard.h"

namespace tdm::clock_guard {

// Pending: the shared-services work fills in the clock check.
Result<void> advance_clock_mark(db::Db&, Instant) { return {}; }

}  // namespace tdm::clock_guard
