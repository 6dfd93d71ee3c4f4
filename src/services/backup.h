// Backups: the start-up sequence's view of them. The backup commands fill these in; until then
// no restore can be staged and no scheduled copy is written.
#pragma once

#include <filesystem>

#include "result.h"
#include "services/time.h"

namespace tdm {
class AppState;
}

namespace tdm::backup {

// Checks that a file is a backup this program can restore; an error names the refusal.
Result<void> inspect_backup_file(const std::filesystem::path& path);

// Writes the scheduled backup when one is due. Takes the connection lock itself.
Result<void> maybe_scheduled_backup(AppState& state, Instant now);

}  // namespace tdm::backup
