#include "db/shop_connection.h"

namespace tdm::db {

Result<void> use_write_ahead_log(Db& db) {
    TRY(db.query_text("PRAGMA journal_mode = WAL"));
    return {};
}

Result<void> configure_shop_connection(Db& db) {
    TRY(use_write_ahead_log(db));
    return db.exec(
        "PRAGMA synchronous = FULL;\n         PRAGMA foreign_keys = ON;\n         PRAGMA busy_timeout = 5000;");
}

void release_memory(Db& db) { sqlite3_db_release_memory(db.handle()); }

bool is_read_only(const Db& db) { return sqlite3_db_readonly(db.handle(), "main") == 1; }

}  // namespace tdm::db
