#include "services/backup/backup_settings.h"

#include <filesystem>
#include <system_error>

#include "db/contracts.h"
#include "db/repo/settings.h"
#include "services/audit.h"
#include "util/text.h"

namespace tdm::backup {

Result<StoredBackupSettings> read_backup_settings(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    StoredBackupSettings s;
    s.autoBackupEnabled = TRY(repo::read_setting_flag(db, "auto_backup_enabled"));
    s.secondFolder = TRY(repo::read_setting_text(db, "backup_folder"));
    return s;
}

Result<void> write_backup_settings(db::Db& db, const StoredBackupSettings& settings, const std::string& at,
                                   std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return repo::save_backup_settings_row(db, settings.autoBackupEnabled, settings.secondFolder, at, user_id);
}

Json backup_settings_json(const StoredBackupSettings& settings) {
    // The key the entries written before keep.
    return Json{{"autoBackupEnabled", settings.autoBackupEnabled}, {"backupFolder", settings.secondFolder}};
}

Result<StoredBackupSettings> check_backup_settings(bool auto_backup_enabled, std::string_view second_folder) {
    StoredBackupSettings next{auto_backup_enabled, text::trim(second_folder)};
    std::error_code ec;
    if (!next.secondFolder.empty() && !std::filesystem::is_directory(next.secondFolder, ec)) {
        return AppError::validation("errors.backupFolder");
    }
    return next;
}

Result<void> save_backup_settings(db::Db& db, const StoredBackupSettings& next, std::int64_t user_id,
                                  const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    const auto before = TRY(read_backup_settings(db));
    TRY(write_backup_settings(db, next, at, user_id));
    return audit::append_audit(db, audit::AuditRecord{at, user_id, "settings_change", "settings", "backup",
                                                      backup_settings_json(before), backup_settings_json(next),
                                                      std::nullopt});
}

}  // namespace tdm::backup
