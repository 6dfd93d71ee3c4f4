// A restore is never made under the running program: the chosen backup is checked, copied to
// "pending-restore.db" in the data folder with its marker "pending-restore.json", and the next
// start puts that copy in the place of "tdm.db" before it opens the database. A staged copy that
// fails its check at start is kept aside as "pending-restore.invalid.db", and the notice
// "pending-restore.invalid.json" (its request) stays until the user has been told. A request whose
// copy is gone by the start is told the same way, from "pending-restore.gone.json", with no copy
// kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/replace_database.h"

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
inline constexpr const char* kInvalidNotice = "pending-restore.invalid.json";
inline constexpr const char* kGoneNotice = "pending-restore.gone.json";

// A restore that could not be applied: its staged copy failed the check at start, or was gone, so
// the shop runs on the data it had.
struct RestoreSetAside {
    std::string backupName;
    std::string keptAs;
};
TDM_DOCS(RestoreSetAside, "A restore the start could not apply; the shop's data is as it was before it.",
         {"backupName", "File name of the backup chosen for the restore; empty when its request was unreadable."},
         {"keptAs", "File name, in the data folder, under which the copy that failed its check was kept; empty when "
                    "the copy was gone at the start."})
TDM_RECORD(RestoreSetAside, backupName, keptAs)

// Checks `source` again, writes the marker (synced and in place) and then copies `source`
// (checked) to the staged name; both replace what an earlier request staged. A failed copy takes
// its marker away again.
Result<void> stage_restore(const std::filesystem::path& source, const std::filesystem::path& data_dir,
                           const RestoreMarker& marker, Instant now);

// Whether a staged copy waits in `data_dir` for the next start to apply.
bool restore_is_staged(const std::filesystem::path& data_dir);

// The start-up step, before "tdm.db" is opened: finishes a swap a crash cut off, then puts a
// staged copy that passes its check in the place of "tdm.db", having first marked in the copy
// itself what the start then owes it (db/owed_steps.h: the restore's record, with the request from
// the marker, and the check of its kept tables), drops the marker before the swap and the notice of
// an earlier restore set aside after it. A copy that fails its check is set aside, its notice
// written first; a marker found without its copy is told as set aside and dropped. An error means the
// swap was abandoned: the database and both staged files stay as they were, for the next start.
Result<void> apply_pending_restore(const std::filesystem::path& data_dir, Instant now,
                                   const db::SwapFiles& files = db::real_swap_files());

// Where the file owes its restore's record: marks the whole shop's reminders for a rebuild (the
// restored schedule is not taken as it came), appends "restore_db" with the request (none when
// its marker was unreadable) and clears the mark, in one transaction of its own.
// REQUIRES: connection locked; the file at this program's schema version.
Result<void> record_applied_restore(db::Db& db, Instant now);

// The restore set aside at a start and not yet acknowledged, if any.
std::optional<RestoreSetAside> restore_set_aside(const std::filesystem::path& data_dir);

// The user has been told: the notice goes (the set-aside copy stays for a look). Nothing to do when
// there is none; a failure to remove it is an I/O error.
Result<void> acknowledge_restore_set_aside(const std::filesystem::path& data_dir);

}  // namespace tdm::backup
