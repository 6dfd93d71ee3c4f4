// Backups: the start-up sequence's view of them. The backup commands fill these in; until then
// no restore can be staged and no scheduled copy is written. A backup is the whole database, PIN
// hashes included: its folder and files are made with util/private_files.h, like the database's.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"
#include "core/instant.h"

namespace tdm {
class AppState;
}

namespace tdm::backup {

// Checks that a file is a backup this program can restore; an error names the refusal.
Result<void> inspect_backup_file(const std::filesystem::path& path);

// Writes the scheduled backup when one is due. Takes the connection lock itself.
Result<void> maybe_scheduled_backup(AppState& state, Instant now);

// Writes an automatic backup now when automatic backups are switched on, then mirrors it to the
// backup folder when one is set. `reason` is "scheduled" or "app close". Takes the connection
// lock itself.
Result<void> run_automatic_backup(AppState& state, std::string_view reason, Instant now);

}  // namespace tdm::backup
