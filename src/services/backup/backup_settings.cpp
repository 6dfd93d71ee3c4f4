/*
 * Reads, checks and stores the two backup settings, and puts each save in the audit log. A new
 * choice goes through check_backup_settings first, which trims and tests the folder;
 * save_backup_settings then stores what it is given without testing it again. Reading and saving
 * need the connection locked, while the check takes no connection at all.
 */
#include "services/backup/backup_settings.h"

#include "db/contracts.h"
#include "db/repo/settings.h"
#include "services/audit.h"
#include "services/backup/shop_copies.h"
#include "util/text.h"

namespace tdm::backup {

namespace {

// Stores the settings without an audit entry: only save_backup_settings, which writes that entry,
// calls it.
Result<void> write_backup_settings(db::Db& db, const StoredBackupSettings& settings, const std::string& at,
                                   std::int64_t user_id) {
    return repo::save_backup_settings_row(db, settings.autoBackupEnabled, settings.secondFolder, at, user_id);
}

}  // namespace

Result<StoredBackupSettings> read_backup_settings(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    StoredBackupSettings s;
    s.autoBackupEnabled = TRY(repo::read_setting_flag(db, "auto_backup_enabled"));
    s.secondFolder = TRY(repo::read_setting_text(db, "backup_folder"));
    return s;
}

Json backup_settings_json(const StoredBackupSettings& settings) {
    // The key the entries written before keep.
    return Json{{"autoBackupEnabled", settings.autoBackupEnabled}, {"backupFolder", settings.secondFolder}};
}

Result<StoredBackupSettings> check_backup_settings(const std::filesystem::path& data_dir, bool auto_backup_enabled,
                                                   std::string_view second_folder) {
    StoredBackupSettings next{auto_backup_enabled, text::trim(second_folder)};
    // A folder that is empty after trimming means none, so "  " becomes "" and skips the folder
    // test; a folder that fails the test ends the call with that error.
    if (!next.secondFolder.empty()) TRY(check_copy_folder(data_dir, next.secondFolder));
    return next;
}

Result<void> save_backup_settings(db::Db& db, const StoredBackupSettings& next, std::int64_t user_id,
                                  const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    // Read before the write replaces the row, because the audit entry holds the old values beside
    // the new.
    const auto before = TRY(read_backup_settings(db));
    TRY(write_backup_settings(db, next, at, user_id));
    // An error here comes after the row has been written, so the caller has to roll its
    // transaction back or the change stays without an entry.
    return audit::append_audit(db, audit::AuditRecord{at, user_id, "settings_change", "settings", "backup",
                                                      backup_settings_json(before), backup_settings_json(next),
                                                      std::nullopt});
}

}  // namespace tdm::backup
