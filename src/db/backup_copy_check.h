// The check of a finished backup copy: it passes only where "PRAGMA integrity_check" would answer
// "ok". The full pragma checks every table's rows against its indexes one after another, which on a
// grown shop costs several times the copy itself, so the copy is checked in pieces on up to eight
// read connections side by side:
//  - every table with its indexes ("PRAGMA integrity_check(<table>)"); the piece for the schema
//    table also checks the freelist;
//  - the accounting those per-table checks leave out: every page of the file must belong to exactly
//    one b-tree (as the "dbstat" table lists them) or to the freelist (walked from the header), so
//    a page lost, or shared by two b-trees or by a b-tree and the freelist, fails the copy.
// Where that cannot be done (an SQLite without "dbstat" or per-table checks, a file with
// auto-vacuum pointer maps) the full pragma runs instead. A check stopped by a page too damaged to
// read has found a fault like any other.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/result.h"

namespace tdm::db {

// Checks the file in pieces side by side. `mmap_size` bytes of it are read through a memory map.
// Errors: validation "errors.backupCorrupt" when any piece finds a fault; a database error when
// the file cannot be opened or a piece cannot run.
Result<void> check_backup_copy(const std::filesystem::path& file, std::int64_t mmap_size);

// The same answer from the one full "PRAGMA integrity_check".
Result<void> full_integrity_check(const std::filesystem::path& file, std::int64_t mmap_size);

}  // namespace tdm::db
