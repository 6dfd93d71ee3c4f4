#include "services/recurring_expenses.h"

namespace tdm::expenses {

// Pending: the cash-book work fills this in; until then no copy is due.
Result<std::int64_t> run_recurring_expenses(db::Db&, const std::string&, const std::string&) { return 0; }

}  // namespace tdm::expenses
