// The backups folder and the files in it: where it lives, how a backup is named and time-stamped,
// how a folder of backups is listed and ordered, and how a new copy claims a free name. Names carry
// the shop's local time to the minute ("tdm-2026-10-09-0815.db"); the list order and the schedule
// are read from the names alone, never from file times.
#pragma once

#include <date/date.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "db/check/pending_copy.h"

namespace tdm::backup {

// What a listed backup is, from its name: written by a backup ("tdm-" + stamp), by the safety copy
// before a restore ("safety-" + stamp), or anything else ending in ".db". On the wire "auto",
// "safety" and "other" ("auto" cannot be a C++ name, so the enumeration is written out by hand).
enum class BackupKind { automatic, safety, other };
const char* to_text(BackupKind kind);
std::string wire_read(const Json& j, BackupKind& out);
Json wire_write(const BackupKind& kind);
inline std::string wire_name(const BackupKind*) { return "BackupKind"; }
void wire_describe(command_catalog::TypeRegistry& r, const BackupKind*);

struct BackupInfo {
    std::string fileName;
    std::string path;
    std::int64_t sizeBytes = 0;
    BackupKind kind = BackupKind::other;
    std::optional<std::string> takenAt;
};
TDM_DOCS(BackupInfo, "", {"takenAt", "Local time encoded in the file name, \"YYYY-MM-DD HH:MM\"."})
TDM_RECORD(BackupInfo, fileName, path, sizeBytes, kind, takenAt)

using LocalMinute = date::local_time<std::chrono::minutes>;

inline constexpr std::string_view kAutoPrefix = "tdm-";
inline constexpr std::string_view kSafetyPrefix = "safety-";

// The "backups" folder of the data folder, created (private) when missing; an I/O error otherwise.
// The data folder itself is never made here: where it is gone (moved or removed while the program
// runs), DataFolderGone.
Result<std::filesystem::path> backups_dir(const std::filesystem::path& data_dir);

// The local time of `at` in `zone` as "%Y-%m-%d-%H%M" (15 characters).
std::string backup_stamp(Instant at, const date::time_zone* zone);
LocalMinute local_minute(Instant at, const date::time_zone* zone);

// The local time read from a name "<prefix><15-character stamp><anything>.db", or nothing when the
// name does not have that form or the stamp is no valid date and time.
std::optional<LocalMinute> parse_backup_stamp(std::string_view file_name, std::string_view prefix);

// Whether the backup's name stamps it later than `now`: it was taken while the shop's clock ran
// ahead of where it is now.
bool is_stamped_after(const BackupInfo& backup, LocalMinute now);

// Whether the backup named `a` comes before the one named `b` in a listing, newest first: by the
// stamp in the name, then by the number a later copy of the same minute carries ("...0815.db" is
// the first, then "...0815-2.db", ..., "...0815-10.db"). Names of different prefixes, and names
// without a valid stamp, go in descending byte order. The one order of the listings, and so of the
// pruning and of the schedule's newest backup.
bool listed_before(std::string_view a, std::string_view b);

// The folder's regular files ending in ".db", newest first (listed_before); an empty list when the
// folder does not exist. Whatever else bears such a name (a link, a FIFO, a folder) or is gone by
// the time it is looked at is passed over, each logged once; only a folder that cannot be read is
// an I/O error.
Result<std::vector<BackupInfo>> list_backup_files(const std::filesystem::path& folder);

// The copies in the folder still waiting for their check ("<name>.db.unchecked", see
// db/check/backup_copy.h; regular files only, as above), as full paths, oldest first
// (listed_before, reversed). They are never
// listed by list_backup_files: none is a backup until it passes its check.
Result<std::vector<std::filesystem::path>> list_unchecked_copies(const std::filesystem::path& folder);

// The listing with the unchecked copies counted as the backups they will become: the schedule's
// view, so that a copy waiting for its check is not taken again.
Result<std::vector<BackupInfo>> list_backups_with_unchecked(const std::filesystem::path& folder);

// The name a new copy claims (db/check/pending_copy.h): true when the copy has it now, false when
// something had it already.
using NameClaim = std::function<Result<bool>(const std::filesystem::path& name)>;

// Claims the first free name of "<base>.db", "<base>-2.db", "<base>-3.db", ... (from the `first`-th
// on) in `folder` and answers it; a name another copy took a moment earlier is passed over like any
// other taken name.
Result<std::filesystem::path> claim_backup_name(const std::filesystem::path& folder, const std::string& base,
                                                const NameClaim& claim, int first = 1);

// Names a checked copy in `folder` the first of "<base>.db", "<base>-2.db", ... numbered after every
// name of its minute there (a copy waiting for its check included) that is free.
Result<std::filesystem::path> name_new_backup(db::PendingCopy& copy, const std::filesystem::path& folder,
                                              const std::string& base);

// Names a copy whose check is still to come the unchecked name (db/check/backup_copy.h) of the name
// name_new_backup would give; answers the unchecked name.
Result<std::filesystem::path> name_unchecked_backup(db::PendingCopy& copy, const std::filesystem::path& folder,
                                                    const std::string& base);

// A backup's name cut into the base its copies share and its number among them:
// "tdm-2026-10-09-0815-3.db" is the third of "tdm-2026-10-09-0815", "tdm-2026-10-09-0815.db" the
// first. A name without a stamp and copy number is the first of its own stem.
struct NumberedName {
    std::string base;
    int number = 1;
};
NumberedName numbered_name_of(std::string_view file_name);

}  // namespace tdm::backup
