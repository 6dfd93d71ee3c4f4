#include "services/backup.h"

namespace tdm::backup {

// Pending: the backup subsystem. Refusing every staged copy keeps the current database in use.
Result<void> inspect_backup_file(const std::filesystem::path&) {
    return AppError::internal("backup checks are not built yet");
}

// Pending: the backup subsystem. Nothing is due while backups are not built.
Result<void> maybe_scheduled_backup(AppState&, Instant) { return {}; }

}  // namespace tdm::backup
