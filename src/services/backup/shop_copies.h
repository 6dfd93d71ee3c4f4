// Copies of the shop's live database: a backup in the backups folder (then pruned), and a copy in a
// folder outside it (a USB stick, the second folder) named after the shop. Each copy takes the
// shop's connection under its lock one step at a time (db/check/backup_copy.h), so sales go on meanwhile.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/instant.h"
#include "core/result.h"
#include "db/check/backup_copy.h"
#include "services/backup/backup_files.h"

namespace tdm {
class AppState;
}

namespace tdm::backup {

// The shop's connection, taken under its lock for each use.
db::SourceAccess shop_source(AppState& state);

// Writes "tdm-<stamp>.db" (numbered when taken) into the backups folder and prunes the folder;
// answers the new file. A prune error is returned although the new backup stays.
Result<std::filesystem::path> make_backup(const db::SourceAccess& source, const std::filesystem::path& data_dir,
                                          Instant at, const date::time_zone* zone);

// Writes the same backup as make_backup but leaves its check for later: the copy stays under its
// unchecked name ("tdm-<stamp>.db.unchecked") until name_checked_backup names it. Answers the
// unchecked file. Nothing is pruned: the copy is no backup yet.
Result<std::filesystem::path> take_unchecked_backup(const db::SourceAccess& source,
                                                    const std::filesystem::path& data_dir, Instant at,
                                                    const date::time_zone* zone);

// Checks a copy take_unchecked_backup left, names it (the next free number of its minute when a
// copy taken meanwhile has its name) and prunes its folder as of the shop's local time `now`;
// answers the backup's name. A copy that fails its check is removed and the error
// returned; one whose check `stop` ended stays unchecked.
Result<std::filesystem::path> name_checked_backup(const std::filesystem::path& unchecked, LocalMinute now,
                                                  std::stop_token stop = {});

// The shop name with every code point that is not an ASCII letter or digit made "-", and the "-"
// at both ends removed ("Ali's Auto & Tyres" -> "Ali-s-Auto---Tyres").
std::string shop_name_slug(std::string_view shop_name);

// The checks a folder outside the backups folder passes before a copy goes into it, the same for a
// chosen folder and for the second folder, when it is saved and each time it is used (it may have
// been replaced by a link since): "errors.backupFolder" for an existing file that is no folder (the
// shop's own files among them), "errors.exportShopFile" for one of the program's own folders or a
// folder inside one, made or not (shop_file_guard.h), then "errors.backupFolder" unless it is an
// existing folder.
Result<void> check_copy_folder(const std::filesystem::path& data_dir, const std::filesystem::path& folder);

// Writes "tdm-<slug>-<stamp>.db" (numbered when taken) into `folder`, which must pass
// check_copy_folder. Nothing in that folder is ever deleted. A path with a NUL, and every failed
// write, sync or rename answer "errors.exportFailed" with nothing left behind; a name taken by
// anything (a link, FIFO or device included) is passed over; a fault the check finds in the shop's
// data stays "errors.backupCorrupt".
Result<std::filesystem::path> copy_backup_to_folder(const db::SourceAccess& source,
                                                    const std::filesystem::path& data_dir,
                                                    const std::filesystem::path& folder, std::string_view shop_name,
                                                    Instant at, const date::time_zone* zone);

}  // namespace tdm::backup
