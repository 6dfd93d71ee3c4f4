// The schema migrations: SQL files embedded at build time, applied in order.
//
// The schema version is "PRAGMA user_version": the number of migrations applied. All pending
// migrations run in one transaction, so a new database is created, or an old one brought
// forward, in one commit (which also marks the kept tables as owed a check: owed_steps.h); a
// failure leaves the schema as it was. A database newer than this program knows is refused
// untouched.
#pragma once

#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::db {

inline constexpr int kSchemaVersion = 18;

struct Migration {
    int number;
    std::string_view name;
    std::string_view sql;
};

// Generated from src/db/migrations/*.sql, in file-name order.
const std::vector<Migration>& embedded_migrations();

// The stored schema version, read without writing anything; a failed read is the database's error.
// REQUIRES: connection locked.
Result<int> read_schema_version(Db& db);
// Refuses a schema version this program cannot work with (negative, or newer than its own).
Result<void> check_schema_version(int version);

// REQUIRES: connection locked.
Result<void> migrate(Db& db);

}  // namespace tdm::db
