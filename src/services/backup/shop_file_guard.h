// The shop's own files are never the target of a file the user asks for: an export, a branch
// transfer file, a backup copy, the second backup folder or a support folder. Saved over "tdm.db" an export would
// unlink the database the program goes on writing; saved into "backups" it would destroy a backup.
//
// The files kept from such writes: "tdm.db" and its "-wal", "-shm" and "-journal" companions, the
// staged restore's files (services/backup/staged_restore.h), the record of unfinished writes, and
// everything inside the "backups" folder. Files and folders are told apart by identity (device
// and inode, links followed), never by the path as typed: a link to the data folder, a hard link
// to the database or a path through ".." is seen for what it names.
#pragma once

#include <filesystem>

#include "core/result.h"

namespace tdm::backup {

// Refuses a file target that is one of the shop's own files or lies inside "backups", whether it
// exists or not yet (then its folder and name decide): Validation "errors.exportShopFile".
Result<void> refuse_shop_file(const std::filesystem::path& data_dir, const std::filesystem::path& target);

// Refuses a folder to write into that is the "backups" folder or lies inside it: Validation
// "errors.exportShopFile".
Result<void> refuse_shop_folder(const std::filesystem::path& data_dir, const std::filesystem::path& folder);

}  // namespace tdm::backup
