// Automatic backups: the scheduled check (at start-up and every ten minutes) writes one when the
// newest automatic backup is two hours old or missing, or when the business day has none yet; the
// exit writes one more. A backup stamped later than the clock (taken while the clock ran ahead) is
// not the newest: the two hours count from the clock's own last backup, so a clock set back takes
// one backup, not one at every check until it passes the stamp. Each is mirrored to the second
// folder when one is set. The file names in the backups folder are the schedule's only memory.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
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

// When a new copy is checked: at once, before it gets its name (where the caller is already off
// the counter's way), or later on the background thread (at start and at close, which nobody should
// wait for). A copy left for later counts for the schedule as the backup it will become.
enum class CopyCheck { at_once, later };

// Whether two hours or more have passed since the newest automatic backup of the listing not
// stamped after `now`, or there is none.
bool backup_due(const std::vector<BackupInfo>& list, LocalMinute now);

// Whether an automatic backup of the listing is stamped with the calendar date "YYYY-MM-DD".
bool has_backup_for_date(const std::vector<BackupInfo>& list, std::string_view date);

// Writes an automatic backup and mirrors it to the second folder when one is set (a failed mirror
// is logged, not returned). Nothing when automatic backups are off. With CopyCheck::later the
// answer is the unchecked copy, and its mirror waits for name_unchecked_backups. Takes the lock
// itself.
Result<std::optional<std::filesystem::path>> run_automatic_backup(AppState& state, std::string_view reason, Instant now,
                                                                  CopyCheck check = CopyCheck::at_once);

// The scheduled check: runs run_automatic_backup with the reason "scheduled" when a backup is due.
// Takes the lock itself.
Result<std::optional<std::filesystem::path>> maybe_scheduled_backup(AppState& state, Instant now,
                                                                    CopyCheck check = CopyCheck::at_once);

// Checks and names every copy left unchecked in the backups folder, oldest first, prunes, and
// then mirrors the shop to the second folder when one is set and a copy was named. A copy that
// fails its check is removed and logged. `stopping` is asked before each copy: once it answers
// true the rest stay for whoever checks next (the close, or the next start). A stop requested
// through `interrupt` also ends the check running, whose copy then stays unchecked too.
// Answers how many were named. Takes the lock itself.
int name_unchecked_backups(AppState& state, const std::function<bool()>& stopping, std::stop_token interrupt = {});

}  // namespace tdm::backup
