#include "db/search/side_connection.h"

#include <sqlite3.h>

namespace tdm::repo {

Result<std::unique_ptr<db::Db>> SideConnection::open() const {
    auto reader = TRY(db::Db::open(file));
    TRY(reader->exec("PRAGMA query_only = 1"));
    return reader;
}

Result<std::optional<SideConnection>> side_connection(db::Db& db) {
    if (db.in_transaction()) return std::optional<SideConnection>();
    const char* file = sqlite3_db_filename(db.handle(), "main");
    if (!file || !*file) return std::optional<SideConnection>();
    return std::optional<SideConnection>(SideConnection{file});
}

}  // namespace tdm::repo
