// A whole-database check, "PRAGMA integrity_check" or "PRAGMA quick_check", done in pieces on up
// to eight read connections side by side. The full pragma visits one table after another, and on
// a grown shop it costs several times what copying or opening the file does:
//  - every table with its indexes ("PRAGMA integrity_check(<table>)", or quick_check); the piece
//    for the schema table also checks the freelist;
//  - where asked, each table's CHECK constraints as one query of their own (check_clauses.h): the
//    pieces' connections are read-only, and SQLite keeps no constraints for a database it opened
//    read-only, so the pragma there leaves them out (and inside the pragma SQLite rebuilds every IN
//    list of a constraint for each row, which cost a writable connection two thirds of its check);
//  - the accounting the per-table checks leave out: every page of the file must belong to exactly
//    one b-tree (as the "dbstat" table lists them) or to the freelist (walked from the header), so
//    a page lost, or shared by two b-trees or by a b-tree and the freelist, is a fault.
// Where that cannot be done (an SQLite without "dbstat" or per-table checks, a file with
// auto-vacuum pointer maps, constraints to check that cannot be run as a query) the answer says so
// and the caller runs the full pragma. A write-ahead log holding pages newer than the file (a start
// after a kill) is read as SQLite reads it (logged_pages.h), so the file is checked as every
// reader sees it. A check stopped by a page too damaged to read has found a fault like any other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>

#include "core/result.h"

namespace tdm::db {

enum class CheckDepth { quick, integrity };

// Whether a piece checks the CHECK constraints: as the pragma does on a connection that can write
// ("checked"), or as it does on a read-only one ("left_out").
enum class CheckConstraints { checked, left_out };

enum class PiecewiseVerdict {
    sound,          // the full pragma would answer "ok"
    faulty,         // it would report a fault
    not_in_pieces,  // this file cannot be checked in pieces: run the full pragma
};

// Checks the file in pieces side by side. `mmap_size` bytes of it are read through a memory map.
// Errors: a database error when the file cannot be opened, a piece cannot run or `stop` ended the
// check (the pieces running are interrupted, the rest are not begun).
Result<PiecewiseVerdict> check_in_pieces(const std::filesystem::path& file, std::int64_t mmap_size, CheckDepth depth,
                                         CheckConstraints constraints, std::stop_token stop = {});

}  // namespace tdm::db
