#include "services/catch_up.h"

namespace tdm::catch_up {

// Pending: recurring expenses, loyalty expiry and the reminder schedule are wired in as their
// services land.
Result<void> catch_up_on_startup(AppState&, Instant, const std::string&) { return {}; }

}  // namespace tdm::catch_up
