#include "commands/backup.h"

#include "commands/write.h"
#include "core/text_checks.h"
#include "db/repo/settings.h"
#include "services/backup/backup_settings.h"
#include "services/backup/shop_copies.h"
#include "services/backup/shop_file_guard.h"
#include "services/backup/prune.h"
#include "services/backup/staged_restore.h"
#include "services/backup/support_folder.h"
#include "services/business_day.h"
#include "util/log.h"

namespace tdm::commands::backup {

namespace fs = std::filesystem;
namespace bk = ::tdm::backup;

namespace {

constexpr const char* kTarget = "tdm_lib::commands::backup";

// The safety backup of the live data before a restore, named "safety-<stamp>". The folder is
// pruned only once the chosen file is staged: that file may be the oldest safety copy there.
Result<fs::path> write_safety_backup(AppState& state, Instant now) {
    const auto* zone = TRY(shop_time_zone(state));
    const fs::path folder = TRY(bk::backups_dir(state.data_dir()));
    const fs::path path = bk::unique_backup_path(folder, std::string(bk::kSafetyPrefix) + bk::backup_stamp(now, zone));
    TRY(db::write_backup_copy(bk::shop_source(state), path));
    return path;
}

// The restore stands once staged, so a failed prune is only logged; the next backup prunes again.
void prune_after_restore(const fs::path& safety) {
    if (auto pruned = bk::prune_backups(safety.parent_path()); !pruned) {
        log::warn(kTarget, "cannot prune the backups after staging a restore: " + pruned.error().display());
    }
}

Result<void> audit_restore_request(AppState& state, const Caller& caller, const std::string& source,
                                   const fs::path& safety) {
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<void> {
        Json after{{"safetyBackup", safety.string()}, {"source", source}};
        return audit::append_audit(w.db, audit::AuditRecord{w.at, w.user_id, "restore_requested", "system",
                                                            std::nullopt, std::nullopt, after, std::nullopt});
    });
}

// The chosen file's check; a path with a NUL in it would be cut short there and name another file.
Result<bk::BackupPreview> inspect_chosen_file(const std::string& path) {
    if (contains_nul(path)) return AppError::validation("errors.backupNotFound");
    return bk::inspect_backup_file(path);
}

}  // namespace

Result<BackupOverview> list_backups(AppState& state) {
    const fs::path folder = TRY(bk::backups_dir(state.data_dir()));
    bk::StoredBackupSettings settings;
    {
        auto conn = state.lock_db();
        settings = TRY(bk::read_backup_settings(*conn));
    }
    return BackupOverview{folder.string(), TRY(bk::list_backup_files(folder)), settings.autoBackupEnabled,
                          settings.backupFolder};
}

Result<BackupOverview> save_backup_settings(AppState& state, const Caller& caller, BackupSettings input) {
    const auto next = TRY(bk::check_backup_settings(input.autoBackupEnabled, input.backupFolder));
    if (!next.backupFolder.empty()) TRY(bk::refuse_shop_folder(state.data_dir(), next.backupFolder));
    TRY(run_write(state, caller, WriteGate::none,
                  [&](WriteScope& w) { return bk::save_backup_settings(w.db, next, caller.user.id, w.at); }));
    return list_backups(state);
}

Result<std::string> backup_now(AppState& state, const Caller& caller) {
    const auto* zone = TRY(shop_time_zone(state));
    return TRY(bk::make_backup(bk::shop_source(state), state.data_dir(), caller.now, zone)).string();
}

Result<std::string> backup_to_folder(AppState& state, const Caller& caller, std::string folder) {
    TRY(bk::refuse_shop_folder(state.data_dir(), folder));
    const auto* zone = TRY(shop_time_zone(state));
    std::string shop_name;
    {
        auto conn = state.lock_db();
        shop_name = TRY(repo::read_setting_text(*conn, "shop_name"));
    }
    const fs::path path = TRY(bk::copy_backup_to_folder(bk::shop_source(state), folder, shop_name, caller.now, zone));
    log::info(kTarget, "manual backup written to " + path.string());
    return path.string();
}

Result<bk::BackupPreview> restore_preview(AppState&, std::string path) { return inspect_chosen_file(path); }

Result<bk::BackupPreview> restore_backup(AppState& state, const Caller& caller, std::string path) {
    auto preview = TRY(inspect_chosen_file(path));
    const fs::path safety = TRY(write_safety_backup(state, caller.now));
    TRY(audit_restore_request(state, caller, path, safety));
    const bk::RestoreMarker marker{path, caller.user.id, instant_text(caller.now), safety.string()};
    TRY(bk::stage_restore(path, state.data_dir(), marker));
    prune_after_restore(safety);
    log::warn(kTarget, "restore staged from " + path + "; safety backup at " + safety.string());
    return preview;
}

Result<std::string> export_support_bundle(AppState& state, const Caller& caller, std::string folder) {
    TRY(bk::refuse_shop_folder(state.data_dir(), folder));
    return TRY(bk::export_support_folder(state, folder, caller.now)).string();
}

}  // namespace tdm::commands::backup
