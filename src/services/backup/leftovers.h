// The temporary files the program leaves in its own folders when it is killed in the middle of a
// write: a backup copy under a name ending in ".db.tmp" (db/check/pending_copy.h; with SQLite's
// companions "-journal", "-wal", "-shm") and a staged export ".<name>.<tag>.part"
// (export/staged_file.h). A later start removes them, so they neither pile up nor show up anywhere.
//
// The data folder and its "backups" folder are swept. A folder the user chose is never swept:
// another copy of the program may be writing into a shared stick at that very moment. There only
// the files on this program's record of unfinished writes (util/unfinished_writes.h) are removed,
// each of them only when its name is one of the temporary names above and it is a regular file.
// REQUIRES: this process is the only instance on `data_dir` (the start-up's single-instance lock).
#pragma once

#include <filesystem>
#include <string_view>

namespace tdm::backup {

// The record of unfinished writes in the data folder.
inline constexpr const char* kUnfinishedWritesRecord = "unfinished-writes";

// Whether a file name is one of the temporary names above.
bool is_leftover_temporary(std::string_view file_name);

// Removes every leftover temporary file lying directly in `data_dir` and `data_dir`/backups and
// those on the record of unfinished writes, then keeps that record for this process's writes;
// failures are logged and otherwise ignored. Answers how many files were removed.
int remove_leftover_temporaries(const std::filesystem::path& data_dir);

}  // namespace tdm::backup
