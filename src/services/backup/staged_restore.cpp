#include "services/backup/staged_restore.h"

#include <fstream>
#include <sstream>

#include "db/check/backup_copy.h"
#include "export/staged_file.h"
#include "services/app_state.h"
#include "services/audit.h"
#include "services/backup/inspect.h"
#include "util/log.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

// Synced and in place before the copy is: a staged copy found at a start always has its marker,
// so a restore made then is on record, even after a power cut.
Result<void> write_marker(const fs::path& path, const RestoreMarker& marker) {
    auto staged = exports::StagedFile::write(path, wire::write(marker).dump(2));
    if (!staged || !staged->put_in_place()) return AppError::io("cannot write " + path.string());
    return {};
}

std::optional<RestoreMarker> read_marker(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parse_json_strict(text.str());
    RestoreMarker marker;
    if (!parsed.value || !wire::read(*parsed.value, marker).empty()) return std::nullopt;
    return marker;
}

// An invalid staged copy is kept aside for a look and its marker dropped; failures are ignored.
void set_aside(const fs::path& data_dir, const AppError& why) {
    log::error("tdm_lib::services::backup",
               "staged restore is invalid (" + why.display() + "); keeping the current database");
    std::error_code ec;
    fs::rename(data_dir / kStagedCopy, data_dir / kInvalidCopy, ec);
    fs::remove(data_dir / kStagedMarker, ec);
}

}  // namespace

Result<void> stage_restore(const fs::path& source, const fs::path& data_dir, const RestoreMarker& marker, Instant now) {
    TRY(inspect_backup_file(source, now));
    TRY(write_marker(data_dir / kStagedMarker, marker));
    auto chosen = db::open_read_only(source);
    auto copied = chosen ? db::write_backup_copy(**chosen, data_dir / kStagedCopy) : Result<void>(chosen.error());
    if (!copied) {
        std::error_code ec;
        fs::remove(data_dir / kStagedMarker, ec);
    }
    return copied;
}

bool restore_is_staged(const fs::path& data_dir) {
    std::error_code ec;
    return fs::exists(data_dir / kStagedCopy, ec);
}

Result<AppliedRestore> apply_pending_restore(const fs::path& data_dir, Instant now, const db::SwapFiles& files) {
    const fs::path live = data_dir / kDatabaseFileName;
    TRY(db::recover_interrupted_swap(live, files));
    if (!restore_is_staged(data_dir)) return AppliedRestore{};
    if (auto checked = inspect_backup_file(data_dir / kStagedCopy, now); !checked) {
        set_aside(data_dir, checked.error());
        return AppliedRestore{};
    }
    TRY(db::replace_database_file(live, data_dir / kStagedCopy, files));
    AppliedRestore applied{true, read_marker(data_dir / kStagedMarker)};
    std::error_code ec;
    fs::remove(data_dir / kStagedMarker, ec);
    return applied;
}

Result<void> record_restore(AppState& state, const RestoreMarker& marker, Instant now) {
    Json after = {{"requestedAt", marker.requested_at},
                  {"requestedBy", marker.requested_by},
                  {"safetyBackup", marker.safety_backup},
                  {"source", marker.source}};
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(audit::append_audit(*conn, audit::AuditRecord{instant_text(now), std::nullopt, "restore_db", "system",
                                                      std::nullopt, std::nullopt, after, std::nullopt}));
    return tx.commit();
}

}  // namespace tdm::backup
