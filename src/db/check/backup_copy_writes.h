// A file layer for a database file that is written once from its first page to its last (a
// backup copy): consecutive page writes are gathered into runs of up to 64 KiB and written with
// one call each, in place of one system call per page. Every other file operation (a read, a
// size, a sync, a lock change, a close) first writes out the run it holds, so SQLite never sees
// the file differ from what it wrote.
#pragma once

#include <sqlite3.h>

namespace tdm::db {

// The name to open such a file with ("vfs=" in a "file:" name); registered on first use.
const char* gathered_writes_vfs();

// Writes out the run held for the main database of `db` (opened with the layer above). A failed
// write held back would otherwise only come out when the file is closed, where nobody hears of it.
int flush_gathered_writes(sqlite3* db);

}  // namespace tdm::db
