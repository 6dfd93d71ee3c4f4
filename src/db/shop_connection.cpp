#include "db/shop_connection.h"

#include "db/contracts.h"
#include "util/invariant_check.h"

namespace tdm::db {

namespace {

#ifdef TDM_CHECKED
// True when a statement of the connection has stepped and not been reset since.
bool any_statement_stepping(const Db& db) {
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s)) {
        if (sqlite3_stmt_busy(s)) return true;
    }
    return false;
}
#endif

}  // namespace

Result<void> use_write_ahead_log(Db& db) {
    TDM_REQUIRES_NO_TRANSACTION(db);
    // A setting of the file, written in its header outside any transaction.
    UncheckedWrites file_setting(db);
    TRY(db.query_text("PRAGMA journal_mode = WAL"));
    return {};
}

Result<void> configure_shop_connection(Db& db) {
    TDM_REQUIRES_NO_TRANSACTION(db);
    db.require_write_transactions();
    TRY(use_write_ahead_log(db));
    return db.exec(
        "PRAGMA synchronous = FULL;\n         PRAGMA foreign_keys = ON;\n         PRAGMA busy_timeout = 5000;");
}

void release_memory(Db& db) {
    TDM_REQUIRES_LOCK(db);
    TDM_ASSERT(!any_statement_stepping(db), "memory released while a statement of the connection steps");
    sqlite3_db_release_memory(db.handle());
}

bool is_read_only(const Db& db) { return sqlite3_db_readonly(db.handle(), "main") == 1; }

}  // namespace tdm::db
