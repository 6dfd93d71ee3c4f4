// How a connection to a database file the program did not write itself is made safe before it
// reads anything: a backup chosen to restore, a staged copy, a copy under check. Such a file's
// schema may hold triggers, views or defaults written by someone else; with the schema distrusted
// SQLite runs no function of theirs with side effects, and defensive mode refuses every statement
// that could write the schema or the file's raw pages.
#pragma once

#include <sqlite3.h>

namespace tdm::db {

// Distrusts the schema of every database on the connection and turns on defensive mode. Call it
// right after the open, before any statement. Answers SQLite's result code (SQLITE_OK when both
// settings took).
int distrust_schema(sqlite3* handle);

}  // namespace tdm::db
