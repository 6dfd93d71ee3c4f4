#include "db/shop_connection.h"

namespace tdm::db {

Result<void> use_write_ahead_log(Db& db) {
    TRY(db.query_text("PRAGMA journal_mode = WAL"));
    return {};
}

Result<void> configure_shop_connection(Db& db) {
    TRY(use_write_ahead_log(db));
    return db.exec("PRAGMA synchronous = FULL;\n         PRAGMA foreign_keys = ON;\n         PRAGMA busy_timeout = 5000;");
}

Result<void> map_file_into_memory(Db& db) { return db.exec("PRAGMA mmap_size = 1073741824"); }

Result<void> release_memory(Db& db) {
    // SQLite leaves the map as it is while a transaction holds pages of it.
    if (db.in_transaction()) return {};
    if (TRY(db.query_int("PRAGMA mmap_size")).value_or(0) > 0) {
        TRY(db.exec("PRAGMA mmap_size = 0"));
        TRY(map_file_into_memory(db));
    }
    sqlite3_db_release_memory(db.handle());
    return {};
}

bool is_read_only(const Db& db) { return sqlite3_db_readonly(db.handle(), "main") == 1; }

}  // namespace tdm::db
