// A copy of a database written under a temporary name of its own and waiting for its final name.
// Copies made at the same moment (a backup asked for while the schedule's runs, several asked for at
// once) never share a file: each temporary file is made new, never opened where one is already, and
// a final name is only claimed where nothing has it yet, so one copy never replaces, nor removes the
// companions of, another.
//
//   auto copy = TRY(PendingCopy::make_in(folder));  // an empty private file, on record (util/unfinished_writes.h)
//   ... write and check copy.path() ...
//   if (TRY(copy.claim(folder / "name.db"))) ...    // false: the name is taken, try the next
//
// A copy that goes without a name is removed with its "-wal", "-shm" and "-journal" companions.
#pragma once

#include <filesystem>

#include "core/result.h"
#include "util/unfinished_writes.h"

namespace tdm::db {

class PendingCopy {
public:
    // Makes a new empty file (mode 0600) under a name of its own in `folder`, ending in ".db.tmp" so
    // that the start removes it as a leftover if the program is killed before it is named.
    static Result<PendingCopy> make_in(const std::filesystem::path& folder);

    PendingCopy(PendingCopy&& other) noexcept;
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;
    PendingCopy& operator=(PendingCopy&&) = delete;
    ~PendingCopy();

    const std::filesystem::path& path() const { return temporary_; }

    // Names the copy `destination` unless something has that name already (false: the copy stays
    // pending); the folder is synced after. Errors: a failed rename or folder sync (told by errno:
    // core/file_error.h), after which nothing is left under `destination`.
    Result<bool> claim(const std::filesystem::path& destination);

    // Names the copy `destination`, replacing a regular file of that name; I/O error "not a regular
    // file" for anything else there (a link, FIFO, device or folder), which stays as it was.
    Result<void> replace(const std::filesystem::path& destination);

private:
    PendingCopy(std::filesystem::path temporary, files::UnfinishedWrite recorded);

    std::filesystem::path temporary_;  // empty once named, or moved from
    files::UnfinishedWrite recorded_;
};

// Renames `from` to `to` unless something has the name `to` already (false), and syncs the folder;
// errors as PendingCopy::claim. For a file that already has a name of its own (a copy checked after
// it was written).
Result<bool> rename_unless_taken(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes `path` and its "-wal", "-shm" and "-journal" companions, ignoring every failure.
void remove_side_files(const std::filesystem::path& path);

}  // namespace tdm::db
