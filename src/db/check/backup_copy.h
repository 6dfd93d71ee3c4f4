// Copies of a live SQLite database: written page by page through SQLite's online-backup interface
// under a temporary name of its own (pending_copy.h), switched to a single self-contained file
// (journal mode DELETE), synced, checked (as "PRAGMA integrity_check" would, in pieces side by side:
// backup_copy_check.h) and only then named. A failed copy never leaves a half-written file under
// a final name.
//
// The shop's database is in write-ahead-log mode: the source is held only to learn its file, and
// a connection of its own copies it in one read transaction, so the copy is the database as one
// commit left it and sales go on meanwhile without waiting for the copy at all. A source in any
// other mode is taken under its lock one step of 256 pages at a time instead (a reader beside it
// would block its writers); rows its own connection writes between steps reach the copy as well
// (SQLite updates a running backup from its own connection), so that copy is still one snapshot.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>

#include "core/result.h"
#include "db/check/pending_copy.h"
#include "db/connection.h"

namespace tdm::db {

// Runs `use` with the source connection held for the length of the call (for the shop's
// connection: under its lock).
using SourceAccess = std::function<void(const std::function<void(Db&)>& use)>;

// The pace of a copy taken in steps; the busy settings also bound the wait of a copy read beside
// its writers.
struct CopyPacing {
    int pages_per_step = 256;
    // The pause after each step. The lock is not fair: a copy that took it again at once would
    // often beat a sale already waiting for it, which then waited two steps or more.
    std::chrono::microseconds between_steps{50};
    // A step that meets a database locked by another program is tried again this many times, the
    // source handed back between tries, before the copy gives up.
    int busy_retries = 200;
    std::chrono::milliseconds busy_wait{25};
};

// Opens a database file read-only, never creating it (a backup, a chosen file to restore), with its
// schema distrusted and SQLite's defensive mode on (untrusted_file.h); never a live shop file.
Result<std::unique_ptr<Db>> open_read_only(const std::filesystem::path& path);

// The name a copy waits under once it is written and synced but not yet checked: the destination
// with ".unchecked" added. It does not end in ".db", so nothing takes it for a backup.
std::filesystem::path unchecked_copy_path(const std::filesystem::path& destination);

// Whether the file's name is that of a copy waiting for its check.
bool is_unchecked_copy(const std::filesystem::path& path);

// The destination an unchecked copy is named to once it passes its check.
std::filesystem::path checked_name_of(const std::filesystem::path& unchecked);

// Writes a copy of the source's main database into `folder` as write_checked_copy does, synced,
// but leaves its check for later (check_copy): the caller names it, as a rule unchecked_copy_path
// of the name it will have. Errors as write_checked_copy's, less the check's.
Result<PendingCopy> write_unchecked_copy(const SourceAccess& source, const std::filesystem::path& folder,
                                         const CopyPacing& pacing = {});

// Checks a copy that write_unchecked_copy wrote and its caller named (read without a memory map, so
// the copy's pages never count towards the program's memory). A copy that fails its check, or
// cannot be checked, is removed; one whose check `stop` ended stays as it is for a later check.
// Errors as write_checked_copy's check.
Result<void> check_copy(const std::filesystem::path& unchecked, std::stop_token stop = {});

// DataFolderGone when the source is no longer linked where the shop keeps it (Db::keep_linked), for
// a caller that must know before it makes a folder for the copy.
Result<void> source_linked(const SourceAccess& source);

// Writes a checked copy of the source's main database under a temporary name of its own in
// `folder`, synced, for the caller to name (pending_copy.h). Errors: a database error for a failed
// open, step or check; validation "errors.backupCorrupt" when the check finds a fault (also one that
// stops it on a page too damaged to read); an error told by errno (core/file_error.h) for a
// temporary file that cannot be made or synced; DataFolderGone for a source no longer linked where
// the shop keeps it (Db::keep_linked), found under the same hold of the source as the copy's first
// step. A copy that holds no table is a database error. A failed copy leaves no file behind.
Result<PendingCopy> write_checked_copy(const SourceAccess& source, const std::filesystem::path& folder,
                                       const CopyPacing& pacing = {});

// Writes a checked copy to the fixed name `destination`, replacing a regular file of that name
// (PendingCopy::replace). Errors as write_checked_copy's, and an I/O error for a destination that is
// there and not a regular file (a link, FIFO, device or folder; also a path with a NUL), checked
// before the copy and again before the rename.
Result<void> write_backup_copy(const SourceAccess& source, const std::filesystem::path& destination,
                               const CopyPacing& pacing = {});

// The same from a connection the caller holds for the whole copy (a file of its own).
// REQUIRES: connection locked.
Result<void> write_backup_copy(Db& source, const std::filesystem::path& destination);

}  // namespace tdm::db
