// Automatic backups: the scheduled check (at start-up and every ten minutes) writes one when the
// newest automatic backup is two hours old, stamped in the future (the clock went back) or missing,
// or when the business day has none yet; the exit writes one more. Each is mirrored to the second
// folder when one is set. The file names in the backups folder are the schedule's only memory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/instant.h"
#include "core/result.h"
#include "services/backup/backup_files.h"

namespace tdm {
class AppState;
}

namespace tdm::backup {

// Whether two hours or more have passed since the newest automatic backup of the listing, it is
// later than `now` or there is none.
bool backup_due(const std::vector<BackupInfo>& list, LocalMinute now);

// Whether an automatic backup of the listing is stamped with the calendar date "YYYY-MM-DD".
bool has_backup_for_date(const std::vector<BackupInfo>& list, std::string_view date);

// Writes an automatic backup and mirrors it to the second folder when one is set (a failed mirror
// is logged, not returned). Nothing when automatic backups are off. Takes the lock itself.
Result<std::optional<std::filesystem::path>> run_automatic_backup(AppState& state, std::string_view reason,
                                                                  Instant now);

// The scheduled check: runs run_automatic_backup with the reason "scheduled" when a backup is due.
// Takes the lock itself.
Result<std::optional<std::filesystem::path>> maybe_scheduled_backup(AppState& state, Instant now);

}  // namespace tdm::backup
