// The repair of the tables kept beside the rows they sum (db/check/kept_copies.h): where a kept
// table no longer agrees with a recount of its rows (the file was edited outside the program, or
// came from elsewhere), it is made again from the rows, and the repair is on record in the audit
// log as "kept_copies_rebuilt" with the tables' names. The shop's check runs it, and so does the
// start that brought in a file from outside (a staged restore, a file of an older version).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::kept_copies {

// Compares every kept table with its recount and rebuilds those that differ, with their audit
// entry, in one write transaction; answers their names (none: nothing written, no write lock
// taken). REQUIRES: connection locked; the file at this program's schema version; where a table
// differs, no transaction is open yet (the mend opens its own).
Result<std::vector<std::string>> mend_kept_copies(db::Db& db, Instant now, std::optional<std::int64_t> user_id);

}  // namespace tdm::kept_copies
