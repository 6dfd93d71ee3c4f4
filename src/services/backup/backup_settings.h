// The two backup settings of the shop-settings row: whether automatic backups are written, and the
// second folder that receives a copy of each ("" for none).
// REQUIRES: connection locked; the write runs in the caller's transaction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"
#include "util/json.h"

namespace tdm::backup {

struct StoredBackupSettings {
    bool autoBackupEnabled = true;
    std::string secondFolder;  // stored as "backup_folder"
};

// The one reading of both settings, as stored (the folder untrimmed), for the screen, the save's
// audit entry and the automatic backups alike.
Result<StoredBackupSettings> read_backup_settings(db::Db& db);
// The settings as the audit log records them.
Json backup_settings_json(const StoredBackupSettings& settings);

// The screen's choice with the folder trimmed; unless it is none, the folder must pass
// check_copy_folder (shop_copies.h) as it must again each time a copy goes into it.
Result<StoredBackupSettings> check_backup_settings(const std::filesystem::path& data_dir, bool auto_backup_enabled,
                                                   std::string_view second_folder);
// Stores checked settings with a "settings_change" audit entry of "backup".
Result<void> save_backup_settings(db::Db& db, const StoredBackupSettings& next, std::int64_t user_id,
                                  const std::string& at);

}  // namespace tdm::backup
