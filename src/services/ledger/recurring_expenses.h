// Recurring expenses: the due copies of every recurring parent expense up to a business date,
// each made once. Callers: the start-up catch-up, the day close, the money list and saving an
// expense.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::recurring_expenses {

// Makes the copies that fall due up to `run_date` ("YYYY-MM-DD"), passing over closed days;
// answers how many it made.
Result<std::int64_t> run_recurring_expenses(db::Db& db, const std::string& run_date, const std::string& now_text);

}  // namespace tdm::recurring_expenses
