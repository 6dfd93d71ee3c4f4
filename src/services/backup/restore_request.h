// A restore the user asks for: the chosen backup is checked, the live data is copied to a safety
// backup ("safety-<stamp>") first, the request goes into the audit log, and the chosen file is
// staged for the next start (staged_restore.h). Only once it is staged is the backup folder
// pruned, since the chosen file may be the oldest safety copy there.
#pragma once

#include <cstdint>
#include <string>

#include "core/instant.h"
#include "core/result.h"
#include "services/backup/inspect.h"

namespace tdm {
class AppState;
}

namespace tdm::backup {

// Answers the chosen file's preview once it is staged. A refused check or a failed safety copy
// stages nothing. Takes the lock itself; the audit entry has a transaction of its own.
Result<BackupPreview> request_restore(AppState& state, const std::string& source, std::int64_t user_id, Instant now);

}  // namespace tdm::backup
