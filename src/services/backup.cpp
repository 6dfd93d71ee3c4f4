#include "services/backup.h"

#include <string>

#include "util/log.h"

namespace tdm::backup {

// Pending: the backup subsystem. Refusing every staged copy keeps the current database in use.
Result<void> inspect_backup_file(const std::filesystem::path&) {
    return AppError::internal("backup checks are not built yet");
}

// Pending: the backup subsystem. Nothing is due while backups are not built.
Result<void> maybe_scheduled_backup(AppState&, Instant) { return {}; }

// Pending: the backup subsystem. Nothing is written while backups are not built; the line says
// the hook ran.
Result<void> run_automatic_backup(AppState&, std::string_view reason, Instant) {
    log::info("tdm_lib::services::backup", "automatic backup (" + std::string(reason) + ") skipped: backups are not built yet");
    return {};
}

}  // namespace tdm::backup
