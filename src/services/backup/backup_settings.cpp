#include "services/backup/backup_settings.h"

#include "db/repo/settings.h"

namespace tdm::backup {

Result<StoredBackupSettings> read_backup_settings(db::Db& db) {
    StoredBackupSettings s;
    s.autoBackupEnabled = TRY(repo::read_setting_flag(db, "auto_backup_enabled"));
    s.backupFolder = TRY(repo::read_setting_text(db, "backup_folder"));
    return s;
}

Result<void> write_backup_settings(db::Db& db, const StoredBackupSettings& settings, const std::string& at,
                                   std::int64_t user_id) {
    return db.run(
        "UPDATE shop_settings SET auto_backup_enabled = ?1, backup_folder = ?2, updated_at = ?3, updated_by = ?4 "
        "WHERE id = 1",
        settings.autoBackupEnabled, settings.backupFolder, at, user_id);
}

Json backup_settings_json(const StoredBackupSettings& settings) {
    return Json{{"autoBackupEnabled", settings.autoBackupEnabled}, {"backupFolder", settings.backupFolder}};
}

}  // namespace tdm::backup
