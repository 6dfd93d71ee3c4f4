// Which old backups go: a grandfather-father-son set of automatic backups (the newest 5, the newest
// of each of the 30 latest days that have one, the newest of each of the 12 latest months that have
// one) and the newest 10 safety backups stay; files of any other name are never touched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "services/backup/backup_files.h"

namespace tdm::backup {

// The names of a listing (newest first, as list_backup_files orders it) that the rules keep.
std::vector<std::string> names_to_keep(const std::vector<BackupInfo>& list);

// Deletes the automatic and safety backups the rules do not keep and answers their names in list
// order; a file that cannot be deleted stays and is not named. A listing error deletes nothing.
Result<std::vector<std::string>> prune_backups(const std::filesystem::path& folder);

}  // namespace tdm::backup
