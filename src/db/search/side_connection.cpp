#include "db/search/side_connection.h"

#include <sqlite3.h>

#include "db/contracts.h"

namespace tdm::repo {

Result<std::unique_ptr<db::Db>> SideConnection::open() const {
    auto reader = TRY(db::Db::open_existing(file));
    // A connection closing elsewhere holds the file's lock for a moment while it looks for whether
    // it is the last one; a reader meeting it waits instead of failing.
    TRY(reader->exec("PRAGMA query_only = 1; PRAGMA busy_timeout = 5000"));
    return reader;
}

Result<std::optional<SideConnection>> side_connection(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    if (db.in_transaction()) return std::optional<SideConnection>();
    const char* file = sqlite3_db_filename(db.handle(), "main");
    if (!file || !*file) return std::optional<SideConnection>();
    return std::optional<SideConnection>(SideConnection{file});
}

}  // namespace tdm::repo
