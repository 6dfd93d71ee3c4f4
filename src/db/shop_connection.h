// The settings the shop's own connection runs with, set once at start-up.
//
// Invariants:
//  1. Write-ahead logging is a property of the file: set once, every later connection to the file
//     finds it on.
//  2. Every write is synced in full, foreign keys are enforced, and a connection waits up to 5 s
//     for a lock held by another program before it fails.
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

// True when the connection's main database cannot be written (a read-only file or folder).
bool is_read_only(const Db& db);

}  // namespace tdm::db
