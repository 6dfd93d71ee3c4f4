#include "services/backup/staged_restore.h"

#include <fstream>
#include <sstream>

#include "db/check/backup_copy.h"
#include "db/contracts.h"
#include "db/migrations.h"
#include "db/owed_steps.h"
#include "db/repo/ledger/reminder_pending.h"
#include "export/staged_file.h"
#include "services/app_state.h"
#include "services/audit.h"
#include "services/backup/inspect.h"
#include "util/log.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tdm_lib::services::backup";

// Synced and in place before the copy is: a staged copy found at a start always has its marker,
// so a restore made then is on record, even after a power cut (the start carries the marker into
// the copy itself before the swap: owe_restore_steps).
Result<void> write_marker(const fs::path& path, const RestoreMarker& marker) {
    auto staged = exports::StagedFile::write(path, wire::write(marker).dump(2));
    if (!staged || !staged->put_in_place()) return AppError::io("cannot write " + path.string());
    return {};
}

std::optional<RestoreMarker> parse_marker(const std::string& text) {
    auto parsed = parse_json_strict(text);
    RestoreMarker marker;
    if (!parsed.value || !wire::read(*parsed.value, marker).empty()) return std::nullopt;
    return marker;
}

std::optional<RestoreMarker> read_marker(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return parse_marker(text.str());
}

// An invalid staged copy is kept aside for a look and its marker dropped. The notice is written
// first, so a start cut off on the way sets the copy aside again and the user is still told;
// failures are ignored.
void set_aside(const fs::path& data_dir, const AppError& why) {
    log::error(kTarget, "staged restore is invalid (" + why.display() + "); keeping the current database");
    const auto marker = read_marker(data_dir / kStagedMarker).value_or(RestoreMarker{});
    if (auto noted = write_marker(data_dir / kInvalidNotice, marker); !noted) {
        log::error(kTarget, "set-aside restore not noted: " + noted.error().display());
    }
    std::error_code ec;
    fs::remove(data_dir / kGoneNotice, ec);
    fs::rename(data_dir / kStagedCopy, data_dir / kInvalidCopy, ec);
    fs::remove(data_dir / kStagedMarker, ec);
}

// A request whose copy is gone by the start (a cleaner, a hand, a disk that lost it) is told as a
// restore set aside, with no copy kept, and then dropped; a request that cannot be noted stays, to
// be told at the next start. The marker goes before a copy takes the place of "tdm.db"
// (apply_pending_restore), so a marker without its copy is always a restore never applied.
void tell_gone_copy(const fs::path& data_dir) {
    std::error_code ec;
    if (!fs::exists(data_dir / kStagedMarker, ec)) return;
    const auto marker = read_marker(data_dir / kStagedMarker).value_or(RestoreMarker{});
    log::error(kTarget, "the staged copy of the restore from " +
                            (marker.source.empty() ? "an unreadable request" : marker.source) +
                            " is gone; nothing was changed, keeping the current database");
    if (auto noted = write_marker(data_dir / kGoneNotice, marker); !noted) {
        log::error(kTarget, "restore with a gone copy not noted: " + noted.error().display());
        return;
    }
    fs::remove(data_dir / kInvalidNotice, ec);
    fs::remove(data_dir / kStagedMarker, ec);
}

// The copy carries the request from owe_restore_steps on. Dropped for good before the swap, so
// that a start that finds the marker without its copy knows the restore was never applied.
Result<void> drop_marker(const fs::path& data_dir) {
    const fs::path marker = data_dir / kStagedMarker;
    std::error_code ec;
    if (!fs::remove(marker, ec) && ec) return AppError::io("cannot remove " + marker.string() + ": " + ec.message());
    if (!exports::sync_folder_of(marker)) return AppError::io("cannot sync the folder of " + marker.string());
    return {};
}

// A start cut off while it marked the staged copy leaves the copy's rollback journal beside it. A
// connection that may write rolls it back on its first read, so the check reads the copy as it was
// staged (its read-only connection would refuse the copy). Failures are the check's to report.
void roll_back_cut_off_marks(const fs::path& staged) {
    std::error_code ec;
    if (!fs::exists(staged.string() + "-journal", ec)) return;
    if (auto copy = db::Db::open_existing(staged)) (void)db::read_schema_version(**copy);
}

// From the swap on, the shop's file itself carries what the start owes it: once it is in place, a
// start cut off before those steps commit leaves them to the next.
// A start cut off after it dropped the marker finds the request in the copy already.
Result<void> owe_restore_steps(const fs::path& staged, const std::optional<RestoreMarker>& marker) {
    auto copy = TRY(db::Db::open_existing(staged));
    auto tx = TRY(db::WriteTx::begin(*copy));
    if (marker || !TRY(db::owed_step(*copy, db::OwedStep::restore_record))) {
        TRY(db::owe_step(*copy, db::OwedStep::restore_record, marker ? wire::write(*marker).dump() : ""));
    }
    TRY(db::owe_step(*copy, db::OwedStep::kept_copies_check));
    return tx.commit();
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

Result<void> apply_pending_restore(const fs::path& data_dir, Instant now, const db::SwapFiles& files) {
    const fs::path live = data_dir / kDatabaseFileName;
    const fs::path staged = data_dir / kStagedCopy;
    TRY(db::recover_interrupted_swap(live, files));
    if (!restore_is_staged(data_dir)) {
        tell_gone_copy(data_dir);
        return {};
    }
    roll_back_cut_off_marks(staged);
    if (auto checked = inspect_backup_file(staged, now); !checked) {
        set_aside(data_dir, checked.error());
        return {};
    }
    TRY(owe_restore_steps(staged, read_marker(data_dir / kStagedMarker)));
    TRY(drop_marker(data_dir));
    TRY(db::replace_database_file(live, staged, files));
    // A restore applied now makes the notice of an earlier one set aside out of date.
    std::error_code ec;
    fs::remove(data_dir / kInvalidNotice, ec);
    fs::remove(data_dir / kGoneNotice, ec);
    return {};
}

Result<void> record_applied_restore(db::Db& db, Instant now) {
    TDM_REQUIRES_LOCK(db);
    auto owed = TRY(db::owed_step(db, db::OwedStep::restore_record));
    if (!owed) return {};
    auto tx = TRY(db::WriteTx::begin(db));
    TRY(repo::mark_whole_shop_pending(db));
    if (auto marker = parse_marker(*owed)) {
        log::warn(kTarget, "restored database from " + marker->source);
        Json after = {{"requestedAt", marker->requested_at},
                      {"requestedBy", marker->requested_by},
                      {"safetyBackup", marker->safety_backup},
                      {"source", marker->source}};
        TRY(audit::append_audit(db, audit::AuditRecord{instant_text(now), std::nullopt, "restore_db", "system",
                                                       std::nullopt, std::nullopt, after, std::nullopt}));
    }
    TRY(db::clear_owed_step(db, db::OwedStep::restore_record));
    return tx.commit();
}

std::optional<RestoreSetAside> restore_set_aside(const fs::path& data_dir) {
    // Legend: the notice, the name the copy was kept under (none for a copy that was gone).
    const std::pair<const char*, const char*> notices[] = {{kInvalidNotice, kInvalidCopy}, {kGoneNotice, ""}};
    for (const auto& [notice, kept_as] : notices) {
        std::error_code ec;
        if (!fs::exists(data_dir / notice, ec)) continue;
        const auto marker = read_marker(data_dir / notice).value_or(RestoreMarker{});
        return RestoreSetAside{fs::path(marker.source).filename().string(), kept_as};
    }
    return std::nullopt;
}

Result<void> acknowledge_restore_set_aside(const fs::path& data_dir) {
    for (const char* notice : {kInvalidNotice, kGoneNotice}) {
        std::error_code ec;
        fs::remove(data_dir / notice, ec);
        if (ec) return AppError::io("cannot remove " + (data_dir / notice).string() + ": " + ec.message());
    }
    return {};
}

}  // namespace tdm::backup
