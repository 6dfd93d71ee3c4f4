/*
 * Lists, makes and copies backups, stages restores and writes the support folder, leaving the file
 * work to the backup services. Arguments are checked first, so a refused path or folder ends the
 * call before any of that work starts. Where this code needs a stored setting it locks the
 * connection in a short block and lets go before the slower file work. Saving settings goes
 * through run_write and then answers with a fresh overview.
 */
#include "commands/backup.h"

#include "commands/command.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "db/repo/settings.h"
#include "services/backup/backup_settings.h"
#include "services/backup/restore_request.h"
#include "services/backup/shop_copies.h"
#include "services/backup/shop_file_guard.h"
#include "services/backup/support_folder.h"
#include "services/business_day.h"
#include "util/log.h"

namespace tdm::commands::backup_commands {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tdm_lib::commands::backup";

// A path with a NUL in it would be cut short by the file system and name another file.
Result<void> refuse_nul(const std::string& path) {
    // A std::string can hold a NUL, but a C-style file call stops at it: "a.db", NUL, "x" would
    // open "a.db". The error is the one for a backup that is not found.
    if (contains_nul(path)) return AppError::validation("errors.backupNotFound");
    return {};
}

}  // namespace

Result<BackupOverview> list_backups(AppState& state) {
    const fs::path folder = TRY(backup::backups_dir(state.data_dir()));
    backup::StoredBackupSettings settings;
    {
        // The block ends the lock before the folder is listed, so a slow disk does not hold up
        // other users of the connection.
        auto conn = state.lock_db();
        settings = TRY(backup::read_backup_settings(*conn));
    }
    return BackupOverview{folder.string(), TRY(backup::list_backup_files(folder)), settings.autoBackupEnabled,
                          settings.secondFolder};
}

Result<BackupOverview> save_backup_settings(AppState& state, const Caller& caller, BackupSettings input) {
    // `next` holds the checked settings, and it is what gets saved, not the raw input.
    const auto next = TRY(backup::check_backup_settings(state.data_dir(), input.autoBackupEnabled, input.backupFolder));
    TRY(run_write(state, caller, WriteGate::none,
                  [&](WriteScope& w) { return backup::save_backup_settings(w.db, next, caller.user.id, w.at); }));
    // list_backups locks the connection itself, so it runs after run_write has returned and not
    // inside the lambda.
    return list_backups(state);
}

Result<std::string> backup_now(AppState& state, const Caller& caller) {
    // Looked up before the backup starts, so a failure here leaves no file behind.
    const auto* zone = TRY(shop_time_zone(state));
    return TRY(backup::make_backup(backup::shop_source(state), state.data_dir(), caller.now, zone)).string();
}

Result<std::string> backup_to_folder(AppState& state, const Caller& caller, std::string folder) {
    const auto* zone = TRY(shop_time_zone(state));
    std::string shop_name;
    {
        // Only the name is read under this lock; it is released before the copy begins.
        auto conn = state.lock_db();
        shop_name = TRY(repo::read_setting_text(*conn, "shop_name"));
    }
    const fs::path path = TRY(backup::copy_backup_to_folder(backup::shop_source(state), state.data_dir(), folder,
                                                            shop_name, caller.now, zone));
    log::info(kTarget, "manual backup written to " + path.string());
    return path.string();
}

Result<backup::BackupPreview> restore_preview(AppState& state, std::string path) {
    // The NUL check comes first, because the live-file check on a cut path would judge a different
    // file from the one named.
    TRY(refuse_nul(path));
    TRY(backup::refuse_live_shop_file(path));
    return backup::inspect_backup_file(path, state.now());
}

Result<backup::BackupPreview> restore_backup(AppState& state, const Caller& caller, std::string path) {
    TRY(refuse_nul(path));
    TRY(backup::refuse_live_shop_file(path));
    // Goes through the same two checks as the preview, since a restore can be called without one.
    return backup::request_restore(state, path, caller.user.id, caller.now);
}

Result<std::string> export_support_bundle(AppState& state, const Caller& caller, std::string folder) {
    TRY(backup::refuse_shop_folder(state.data_dir(), folder));
    return TRY(backup::export_support_folder(state, folder, caller.now)).string();
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Looking into or restoring a backup needs an admin, while making one needs only a session.
    return {
        bind_command<&list_backups>("list_backups", kAdmin).reads(),
        bind_command<&save_backup_settings>("save_backup_settings", kAdmin, {"input"}).writing({"backups"}),
        bind_command<&backup_now>("backup_now", kSession).writing({"backups", "about"}),
        bind_command<&backup_to_folder>("backup_to_folder", kSession, {"folder"}).writing({"backups"}),
        bind_command<&restore_preview>("restore_preview", kAdmin, {"path"}).reads(),
        // The page reloads whole after a restore.
        bind_command<&restore_backup>("restore_backup", kAdmin, {"path"}).writing({}),
        bind_command<&export_support_bundle>("export_support_bundle", kSession, {"folder"}).reads(),
    };
}

}  // namespace tdm::commands::backup_commands
