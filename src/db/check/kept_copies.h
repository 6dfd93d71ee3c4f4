// The tables kept beside the rows they are made of (stock_figures, sales_line_days,
// sales_line_years, products_without_variants): triggers move them in the same statement as every
// write, so inside the program they never drift, but they hold nothing the rows do not, and a file
// edited outside the program or brought in from elsewhere may carry copies that no longer agree.
// Here each is compared with a recount from the rows and, where it differs, made again from them.
//
// A kept figure marked inexact (a step of it passed 64 bits; reads then sum the rows instead) is
// no claim about the rows, so its value is not compared; a figure marked exact must equal the
// recount, and so must every count and every group's presence.
//
// REQUIRES: connection locked; the connection is at this program's schema version
// (db::kSchemaVersion).
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::db {

// The kept tables whose rows differ from a recount of the rows they come from, by name, in a
// fixed order; none when every copy agrees.
Result<std::vector<std::string>> stale_kept_tables(Db& db);

// Empties each named kept table and fills it again from the rows. Names that are no kept table are
// passed over. REQUIRES: connection locked, inside the caller's write transaction.
Result<void> rebuild_kept_tables(Db& db, const std::vector<std::string>& tables);

}  // namespace tdm::db
