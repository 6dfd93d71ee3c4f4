// What the customer file (CSV import and export) reads of the customers table beyond one
// customer's detail: the stored customer an imported line's phone matches, and every live
// customer in the list's order. Reads only; soft-deleted customers are never answered.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// The oldest live customer with the phone key, or nothing.
Result<std::optional<std::int64_t>> oldest_customer_with_phone_key(db::Db& db, const std::string& phone_key);

// Every live customer's id by name ignoring case, the id settling equal names: one statement, so
// no customer is skipped or repeated where names compare equal.
Result<std::vector<std::int64_t>> customer_ids_in_name_order(db::Db& db);

}  // namespace tdm::repo
