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
    return repo::save_backup_settings_row(db, settings.autoBackupEnabled, settings.backupFolder, at, user_id);
}

Json backup_settings_json(const StoredBackupSettings& settings) {
    return Json{{"autoBackupEnabled", settings.autoBackupEnabled}, {"backupFolder", settings.backupFolder}};
}

}  // namespace tdm::backup
