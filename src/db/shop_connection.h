// The settings the shop's own connection runs with, set once at start-up.
//
// Invariants:
//  1. Write-ahead logging is a property of the file: set once, every later connection to the file
//     finds it on.
//  2. Every write is synced in full, foreign keys are enforced, and a connection waits up to 5 s
//     for a lock held by another program before it fails. Every write runs inside a write
//     transaction (checked on each statement in checked builds).
//  3. Pages are read through SQLite's small page cache and the system's file cache, never through
//     a memory map: mapped, every page a report or a long list read counted as the program's own
//     memory until the next release (845 MB at the peak of a day on a million products, against
//     361 MB unmapped), and the reads were no quicker. The small cache also keeps each commit
//     quick: at the end of every write that split a page SQLite walks its whole page cache.
//  4. Releasing memory changes no setting: the page cache keeps its limit.
#pragma once

#include "core/result.h"
#include "db/connection.h"

namespace tdm::db {

// Switches the file to write-ahead logging.
// REQUIRES: no transaction open.
Result<void> use_write_ahead_log(Db& db);

// Write-ahead logging, full sync, foreign keys on, the 5 s busy wait.
// REQUIRES: no transaction open.
Result<void> configure_shop_connection(Db& db);

// Hands back what the connection's page cache can free. The file's pages stay in the system's
// cache, so the next reads are still quick.
// REQUIRES: connection locked; no statement of the connection is stepping.
void release_memory(Db& db);

// True when the connection's main database cannot be written (a read-only file or folder).
bool is_read_only(const Db& db);

}  // namespace tdm::db
