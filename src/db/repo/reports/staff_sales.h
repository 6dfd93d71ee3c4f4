// What a sales person achieved over a period: the one definition the targets screen and the
// targets report share.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// The totals of the live invoices dated from `from` to `to` ("YYYY-MM-DD", both included) on
// which the staff member is a sales person, less the totals of the live credit notes dated in
// that period against such invoices; may be negative. An invoice with two sales persons counts
// in full for each. A credit note counts in its own period, whoever made it.
// REQUIRES: connection locked.
Result<std::int64_t> staff_sales_achieved(db::Db& db, std::int64_t staff_id, const std::string& from,
                                          const std::string& to);

// staff_sales_achieved of every staff member with a sale or credit note in the period, in one
// pass over the period's documents (a year's report would otherwise walk them once per person);
// staff without any are absent.
// REQUIRES: connection locked.
Result<std::map<std::int64_t, std::int64_t>> staff_sales_achieved_all(db::Db& db, const std::string& from,
                                                                      const std::string& to);

}  // namespace tdm::repo
