// The settings the shop's own connection runs with, set once at start-up.
//
// Invariants:
//  1. Write-ahead logging is a property of the file: set once, every later connection to the file
//     finds it on.
//  2. Every write is synced in full, foreign keys are enforced, and a connection waits up to 5 s
//     for a lock held by another program before it fails. Every write runs inside a write
//     transaction (checked on each statement in checked builds).
//  3. Releasing memory changes no setting: a mapped connection is mapped again (empty, filling as
//     pages are read) and the page cache keeps its limit.
// REQUIRES: no transaction is open on the connection.
#pragma once

#include "core/result.h"
#include "db/connection.h"

namespace tdm::db {

// Switches the file to write-ahead logging.
Result<void> use_write_ahead_log(Db& db);

// Write-ahead logging, full sync, foreign keys on, the 5 s busy wait.
Result<void> configure_shop_connection(Db& db);

// Reads pages through a memory map of up to 1 GiB of the file.
Result<void> map_file_into_memory(Db& db);

// Hands back the pages the connection holds: every page read through the map stops counting
// as the program's memory (the map is taken down and put back, empty), and the page cache frees
// what it can. The file's pages stay in the system's cache, so the next reads are still quick.
// REQUIRES: no statement of the connection is stepping.
Result<void> release_memory(Db& db);

// True when the connection's main database cannot be written (a read-only file or folder).
bool is_read_only(const Db& db);

}  // namespace tdm::db
