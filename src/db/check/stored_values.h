// The check of what a shop file's rows hold, beside the page checks (quick or integrity check),
// which pass a file whose b-trees are sound however wrong its values are. A file passes only when:
//  1. each full-text index passes its own integrity check against the rows it indexes;
//  2. "PRAGMA foreign_key_check" finds no row pointing at a row that is not there;
//  3. every INTEGER column holds integers and every TEXT column texts (NULL where allowed): the
//     readers take a text or a real in a money column as 0 or as the largest integer;
//  4. the amounts the program bounds on entry lie within those bounds (money::kLargestEntryPaisa),
//     so every sum of them fits in 64 bits;
//  5. the documents' sequence numbers agree with their numbers and leave room for the next
//     (sequence_numbers.h).
// Each ordinary table is read once, by one query built from its declared column types; the names
// spliced into it come from the file's schema, which the caller has matched with the program's own
// before (schema_match.h), and from the constant table of bounds.
//
// REQUIRES: connection locked; for a file from outside, a connection opened by open_read_only
// (backup_copy.h). The full-text check builds copies of the indexes in the connection's temporary
// database and drops them before it answers; it never writes the main database.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::db {

// The first fault found, in words for the log ("products: a value of the wrong type or out of range
// in retail_price_paisa"), or nothing for a sound file; the parts run one after another on `db`,
// whose own uncommitted rows they see. Errors: a database error when a query cannot run for another
// reason than the fault itself.
Result<std::optional<std::string>> stored_value_fault(Db& db);

// The same check of the file at `file`, its parts (each full-text index, each table's foreign keys,
// each table's columns) run side by side on up to eight read-only connections of their own, the
// biggest tables first; once one finds a fault no other is begun. On a grown shop's file one
// connection takes several times as long. Errors: as above, also when the file cannot be opened.
Result<std::optional<std::string>> stored_value_fault(const std::filesystem::path& file);

}  // namespace tdm::db
