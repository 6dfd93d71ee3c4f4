// The schema a backup file must have before the program trusts it: exactly the schema this
// program's own migrations create for the file's schema version. Every row of the file's
// "sqlite_schema" (type, name, table and CREATE text with its whitespace collapsed) and every
// column of its ordinary tables is compared with the same facts of a database built in memory by
// running the embedded migrations up to that version; a trigger, view, index or column of anyone
// else's is a difference. The built facts are kept for the life of the process, one set per version.
//
// REQUIRES: connection locked; the file's connection was opened with its schema distrusted
// (untrusted_file.h), so reading the schema runs nothing the file brought along.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::db {

// Errors: validation "errors.backupForeign" for any difference, also where the file's schema
// cannot be read; a database error when the migrations of `version` fail to build in memory.
// REQUIRES: 1 <= version <= kSchemaVersion.
Result<void> check_schema_matches(Db& file, int version);

// The schema facts of a connection's main database, sorted: one text per schema row, then one per
// column of each ordinary table. What the check compares.
Result<std::vector<std::string>> schema_facts(Db& db);

// `sql` with every run of whitespace made one space and none at either end.
std::string collapse_whitespace(const std::string& sql);

}  // namespace tdm::db
