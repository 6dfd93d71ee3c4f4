// The shop's database file kept open beside its connection (util/live_shop_file.h): opened just
// before the connection, handed over once it has opened, and closed by the connection's destructor
// only after SQLite has closed the file and let go of its locks.
#pragma once

#include <memory>

#include "util/live_shop_file.h"

namespace tdm::db {

class Db;

// Keeps `file` until `db` is destroyed.
void keep_beside(const Db& db, std::unique_ptr<files::LiveShopFile> file);

// The descriptor kept beside `db`, or -1.
int kept_descriptor(const Db& db);

// Closes what was kept beside `db`. REQUIRES: its connection has closed (Db::~Db).
void close_kept_beside(const Db& db);

}  // namespace tdm::db
