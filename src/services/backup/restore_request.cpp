/*
 * Runs a restore request as a chain of steps in which the first failure, up to and including the
 * staging, ends the request with its error. The safety backup's path links the steps: once written
 * it goes into the audit entry and the marker, and its parent is the folder pruned at the end. The
 * live database is not replaced here, only copied and given an audit entry; the swap waits for
 * apply_pending_restore.
 */
#include "services/backup/restore_request.h"

#include <filesystem>

#include "db/check/backup_copy.h"
#include "services/app_state.h"
#include "services/audit.h"
#include "services/backup/backup_files.h"
#include "services/backup/prune.h"
#include "services/backup/shop_copies.h"
#include "services/backup/staged_restore.h"
#include "services/business_day.h"
#include "util/log.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tdm_lib::services::backup";

Result<fs::path> write_safety_backup(AppState& state, Instant now, const date::time_zone* zone) {
    const fs::path folder = TRY(backups_dir(state.data_dir()));
    auto copy = TRY(db::write_checked_copy(shop_source(state), folder));
    return name_new_backup(copy, folder, std::string(kSafetyPrefix) + backup_stamp(now, zone));
}

Result<void> audit_restore_request(AppState& state, std::int64_t user_id, Instant now, const std::string& source,
                                   const fs::path& safety) {
    Json after{{"safetyBackup", safety.string()}, {"source", source}};
    // Declared before `tx`, so the transaction object is destroyed while the lock is still held;
    // both are gone before the staging starts.
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(audit::append_audit(*conn, audit::AuditRecord{instant_text(now), user_id, "restore_requested", "system",
                                                      std::nullopt, std::nullopt, after, std::nullopt}));
    return tx.commit();
}

// The restore stands once staged, so a failed prune is only logged; the next backup prunes again.
void prune_after_restore(const fs::path& safety, LocalMinute now) {
    if (auto pruned = prune_backups(safety.parent_path(), now); !pruned) {
        log::warn(kTarget, "cannot prune the backups after staging a restore: " + pruned.error().display());
    }
}

}  // namespace

Result<BackupPreview> request_restore(AppState& state, const std::string& source, std::int64_t user_id, Instant now) {
    auto preview = TRY(inspect_backup_file(source, now));
    const auto* zone = TRY(shop_time_zone(state));
    const fs::path safety = TRY(write_safety_backup(state, now, zone));
    // Committed before the staging, so this function stages no restore without an audit entry. If
    // staging then fails, the entry and the safety backup both stay.
    TRY(audit_restore_request(state, user_id, now, source, safety));
    const RestoreMarker marker{source, user_id, instant_text(now), safety.string()};
    TRY(stage_restore(source, state.data_dir(), marker, now));
    prune_after_restore(safety, local_minute(now, zone));
    log::warn(kTarget, "restore staged from " + source + "; safety backup at " + safety.string());
    return preview;
}

}  // namespace tdm::backup
