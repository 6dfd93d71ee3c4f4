// A restore is never made under the running program: the chosen backup is checked, copied to
// "pending-restore.db" in the data folder with its marker "pending-restore.json", and the next
// start puts that copy in the place of "tdm.db" before it opens the database. A staged copy that
// fails its check at start is kept aside as "pending-restore.invalid.db".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "db/replace_database.h"

namespace tdm {
class AppState;
}

namespace tdm::backup {

// The request behind a staged copy, as "pending-restore.json" holds it.
struct RestoreMarker {
    std::string source;
    std::int64_t requested_by = 0;
    std::string requested_at;
    std::string safety_backup;
};
TDM_RECORD(RestoreMarker, source, requested_by, requested_at, safety_backup)

inline constexpr const char* kStagedCopy = "pending-restore.db";
inline constexpr const char* kStagedMarker = "pending-restore.json";
inline constexpr const char* kInvalidCopy = "pending-restore.invalid.db";

// Checks `source` again, writes the marker (synced and in place) and then copies `source`
// (checked) to the staged name; both replace what an earlier request staged. A failed copy takes
// its marker away again.
Result<void> stage_restore(const std::filesystem::path& source, const std::filesystem::path& data_dir,
                           const RestoreMarker& marker, Instant now);

// What the start-up step did: whether a staged copy took the place of "tdm.db" (its kept tables
// then come from elsewhere and are compared with their rows once it is open), and the copy's
// marker (nothing when none was applied, or its marker is missing or unreadable).
struct AppliedRestore {
    bool applied = false;
    std::optional<RestoreMarker> marker;
};

// Whether a staged copy waits in `data_dir` for the next start to apply.
bool restore_is_staged(const std::filesystem::path& data_dir);

// The start-up step, before "tdm.db" is opened: finishes a swap a crash cut off, then puts a
// staged copy that passes its check in the place of "tdm.db". An error means the swap was
// abandoned: the database and both staged files stay as they were, for the next start.
Result<AppliedRestore> apply_pending_restore(const std::filesystem::path& data_dir, Instant now,
                                             const db::SwapFiles& files = db::real_swap_files());

// Appends "restore_db" for an applied restore, in a transaction of its own. Takes the lock itself.
Result<void> record_restore(AppState& state, const RestoreMarker& marker, Instant now);

}  // namespace tdm::backup
