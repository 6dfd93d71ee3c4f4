// Backup commands: the overview and settings (admins), a backup now and a copy into a chosen
// folder (any signed-in user), the check and staging of a restore (admins) and the support folder.
// None passes the write gate: backups and a restore must stay possible while the clock awaits
// confirmation.
#pragma once

#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/record.h"
#include "core/result.h"
#include "services/app_state.h"
#include "services/backup/backup_files.h"
#include "services/backup/inspect.h"

namespace tdm::commands::backup_commands {

// The wire names are the ones callers were given: the settings name the second folder
// `backupFolder`, the overview names the program's own backups folder `folder`.
struct BackupSettings {
    bool autoBackupEnabled = true;
    std::string backupFolder;  // the second folder; empty for none
};
TDM_DOCS(BackupSettings, "",
         {"backupFolder", "Second folder (USB stick, second disk) that receives a copy of every automatic backup."})
TDM_RECORD(BackupSettings, autoBackupEnabled, backupFolder)

struct BackupOverview {
    std::string folder;                       // the backups folder, where the program keeps its own backups
    std::vector<backup::BackupInfo> backups;  // newest first
    bool autoBackupEnabled = true;
    std::string secondFolder;
};
TDM_RECORD(BackupOverview, folder, backups, autoBackupEnabled, secondFolder)

Result<BackupOverview> list_backups(AppState& state);
// "errors.backupFolder" when the trimmed folder is not empty and names no existing folder.
Result<BackupOverview> save_backup_settings(AppState& state, const Caller& caller, BackupSettings input);
// The path of the new backup in the backups folder.
Result<std::string> backup_now(AppState& state, const Caller& caller);
// The path of the copy written into `folder` ("errors.backupFolder" when it is no folder).
Result<std::string> backup_to_folder(AppState& state, const Caller& caller, std::string folder);
Result<backup::BackupPreview> restore_preview(AppState& state, std::string path);
// Takes a safety backup, records the request and stages the file for the next start.
Result<backup::BackupPreview> restore_backup(AppState& state, const Caller& caller, std::string path);
// The path of the support folder written into `folder`.
Result<std::string> export_support_bundle(AppState& state, const Caller& caller, std::string folder);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::backup_commands
