// What a connection tells of its database file as a whole: the answer of SQLite's own checks and
// the file's size. Works on any connection, also a read-only one opened on a backup file.
// REQUIRES: connection locked (a connection not shared behind the lock counts as locked by its
// owner).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::db {

// The first row of "PRAGMA quick_check" ("ok" for a sound file), or nothing when it answers none.
Result<std::optional<std::string>> quick_check(Db& db);

// The first row of "PRAGMA integrity_check" ("ok" for a sound file), or nothing when it answers none.
Result<std::optional<std::string>> integrity_check(Db& db);

// The file's size in bytes, as its page count times its page size.
Result<std::int64_t> database_size_bytes(Db& db);

}  // namespace tdm::db
