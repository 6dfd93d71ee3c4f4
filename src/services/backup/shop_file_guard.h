// The program's own folders are never the target of a file the user asks for: an export, a branch
// transfer file, a backup copy, the second backup folder or a support folder. Saved over "tdm.db"
// an export would unlink the database the program goes on writing; saved into "backups" it would
// destroy a backup; saved over the log file the program would go on logging into a deleted file.
// Nothing a user exports belongs there.
//
// The files a user chooses to read (a backup to restore or preview, a file to import, a branch
// transfer file) may lie anywhere, the backups folder included, but are never the live shop's
// database or one of its companions, under whatever name: opened and closed, even by a SQLite
// connection of its own, such a file loses the shop connection's locks on it
// (util/live_shop_file.h), and with them the write-ahead log and its shared memory.
//
// The folders kept from such writes: the data folder and everything inside it, and the log folder
// and everything inside it (which lies in the data folder for tdm-script and elsewhere for the
// program: util/log.h). The shop's own files ("tdm.db" and its "-wal", "-shm" and "-journal"
// companions, the staged restore's files, the record of unfinished writes, the backups) are also
// refused under another name (a hard link) in any folder. Files and folders are told apart by
// identity (device and inode, links followed), never by the path as typed: a link to the data
// folder, a hard link to the database or a path through ".." is seen for what it names.
#pragma once

#include <filesystem>

#include "core/result.h"

namespace tdm::backup {

// Refuses a file the user names, to read or to write, that is the live shop's database or one of its
// companions (by identity, links followed), before anything opens it: Validation
// "errors.exportShopFile". The two refusals below begin with it.
Result<void> refuse_live_shop_file(const std::filesystem::path& chosen);

// Refuses a file target that lies inside the data folder or the log folder, whether it exists or
// not yet (then its folder decides), or is one of the shop's own files under another name:
// Validation "errors.exportShopFile".
Result<void> refuse_shop_file(const std::filesystem::path& data_dir, const std::filesystem::path& target);

// Refuses a folder to write into that is the data folder or the log folder or lies inside either:
// Validation "errors.exportShopFile".
Result<void> refuse_shop_folder(const std::filesystem::path& data_dir, const std::filesystem::path& folder);

}  // namespace tdm::backup
