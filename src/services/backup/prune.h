// Which old backups go: a grandfather-father-son set of automatic backups (the newest 5, the newest
// of each of the 30 latest days that have one, the newest of each of the 12 latest months that have
// one) and the newest 10 safety backups stay; files of any other name are never touched. A backup
// stamped after the shop's present time (taken while the clock ran ahead) stays, and takes no
// place from the others: a clock set back never costs an older backup.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "services/backup/backup_files.h"

namespace tdm::backup {

// The names of a listing (newest first, as list_backup_files orders it) that the rules keep at the
// shop's local time `now`.
std::vector<std::string> names_to_keep(const std::vector<BackupInfo>& list, LocalMinute now);

// Deletes the automatic and safety backups the rules do not keep at `now` and answers their names
// in list order; a file that cannot be deleted stays and is not named. A listing error deletes
// nothing.
Result<std::vector<std::string>> prune_backups(const std::filesystem::path& folder, LocalMinute now);

}  // namespace tdm::backup
