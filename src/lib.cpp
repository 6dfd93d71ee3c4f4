/*
 * Finds the program's folders and brings the shop database from a file on disk to a running
 * AppState. init_app_state applies a staged restore, opens and configures the database, migrates
 * and checks it, and fills in missing identity keys before it builds the state. Work that needs
 * the state follows: the clock mark, the audit entry for a restore, a backup and the startup
 * catch-up. Failures in that later work, or in applying the restore, are logged and the start goes
 * on, while a failure to open, migrate or check the database ends it.
 */
#include "lib.h"

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "db/migrations.h"
#include "db/replace_database.h"
#include "db/repo/settings.h"
#include "util/log.h"
#include "services/audit.h"
#include "services/backup.h"
#include "services/catch_up.h"
#include "services/access/clock_guard.h"
#include "util/json.h"
#include "util/ulid.h"

namespace tdm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tdm_lib";

// A variable set to an empty string counts as unset. The result is an empty path when HOME is
// needed but missing too, and callers must test for that.
fs::path env_dir(const char* name, const char* fallback_under_home) {
    const char* value = std::getenv(name);
    if (value && *value) return fs::path(value);
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return fs::path(home) / fallback_under_home;
}

struct RestoreMarker {
    std::string source;
    std::int64_t requestedBy = 0;
    std::string requestedAt;
    std::string safetyBackup;
};

// All four fields must be present with the right type; a file that is absent, malformed or
// incomplete gives nullopt, never a partly filled marker.
std::optional<RestoreMarker> read_marker(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parse_json_strict(text.str());
    if (!parsed.value || !parsed.value->is_object()) return std::nullopt;
    const Json& j = *parsed.value;
    RestoreMarker m;
    if (!j.contains("source") || !j["source"].is_string()) return std::nullopt;
    if (!j.contains("requested_by") || !j["requested_by"].is_number_integer()) return std::nullopt;
    if (!j.contains("requested_at") || !j["requested_at"].is_string()) return std::nullopt;
    if (!j.contains("safety_backup") || !j["safety_backup"].is_string()) return std::nullopt;
    m.source = j["source"].get<std::string>();
    m.requestedBy = j["requested_by"].get<std::int64_t>();
    m.requestedAt = j["requested_at"].get<std::string>();
    m.safetyBackup = j["safety_backup"].get<std::string>();
    return m;
}

// Replaces tdm.db with a validated staged copy. An error leaves the staged files for next time.
Result<std::optional<RestoreMarker>> apply_pending_restore(const fs::path& data_dir) {
    // The two files play different parts: the .db file alone decides whether a restore happens,
    // and the .json file only says who asked for it and when.
    fs::path staged = data_dir / "pending-restore.db";
    fs::path marker = data_dir / "pending-restore.json";
    std::error_code ec;
    if (!fs::exists(staged, ec) || ec) return std::optional<RestoreMarker>();
    if (auto checked = backup::inspect_backup_file(staged); !checked) {
        log::error("tdm_lib::services::backup",
                   "staged restore is invalid (" + checked.error().display() + "); keeping the current database");
        // Moved to another name so that the next start does not find the same bad file and try it
        // again.
        fs::rename(staged, data_dir / "pending-restore.invalid.db", ec);
        fs::remove(marker, ec);
        return std::optional<RestoreMarker>();
    }
    // An error returns here, before the marker is removed, so a later attempt can still read it.
    TRY(db::replace_database_file(data_dir / kDatabaseFileName, staged));
    // Read before it is deleted. If it cannot be read the restore still stands, but the caller
    // gets nullopt and writes no audit entry.
    auto m = read_marker(marker);
    fs::remove(marker, ec);
    return m;
}

// Runs at every start but writes only keys that are missing or empty, so the shop and device keep
// their identifiers once these are set.
Result<void> ensure_identity_keys(db::Db& db, Instant now) {
    for (const char* key : {"shop_id", "device_id", "receipt_secret"}) {
        auto existing = TRY(repo::read_app_meta(db, key));
        if (existing && !existing->empty()) continue;
        TRY(repo::write_app_meta(db, key, new_ulid(now)));
    }
    return {};
}

// Called after the database was replaced, so the entry lands in the restored data; one written
// before would have gone with the old file. The acting party is "system", and the user who asked
// appears as requestedBy in the JSON.
Result<void> record_restore(AppState& state, const RestoreMarker& m) {
    auto conn = state.lock_db();
    // Declared after `conn`, so the transaction ends before the connection's lock is released.
    auto tx = TRY(db::WriteTx::begin(*conn));
    Json after = {{"source", m.source},
                  {"requestedBy", m.requestedBy},
                  {"requestedAt", m.requestedAt},
                  {"safetyBackup", m.safetyBackup}};
    TRY(audit::append_audit(*conn, audit::AuditRecord{instant_text(state.now()), std::nullopt, "restore_db", "system",
                                                      std::nullopt, std::nullopt, after, std::nullopt}));
    return tx.commit();
}

Result<void> move_clock_mark(AppState& state) {
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(access::advance_clock_mark(*conn, state.now()));
    return tx.commit();
}

// The searches allocate and free buffers of a few hundred KiB on every keystroke. By default the
// allocator hands such memory back to the system at once and faults it in again on the next
// search, which costs more than the search itself; keeping it for reuse is what a long-running
// counter program wants.
void keep_freed_memory_for_reuse() {
    // Blocks below 16 MiB now come from the heap, not from a mapping of their own that is unmapped
    // on free. Setting either threshold also turns off glibc's own adjustment of them.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    // The heap's top is handed back only when more than 64 MiB of it is free.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace

Result<AppFolders> resolve_folders() {
    fs::path data = env_dir("XDG_DATA_HOME", ".local/share");
    fs::path state = env_dir("XDG_STATE_HOME", ".local/state");
    if (data.empty()) return AppError::io("cannot resolve the data folder: neither XDG_DATA_HOME nor HOME is set");
    AppFolders folders;
    folders.data_dir = data / kAppIdentifier;
    // Having no state folder is not an error: log_dir stays empty. This happens when XDG_DATA_HOME
    // is set but both XDG_STATE_HOME and HOME are missing.
    if (!state.empty()) folders.log_dir = state / kAppIdentifier / "logs";
    return folders;
}

std::string fatal_message(const fs::path& database_path) {
    return "The shop database could not be opened.\n\nYour data has not been deleted. Please contact support and "
           "send the log file.\n\nDatabase: " +
           database_path.string();
}

void log_fatal_start(const AppError& error) { log::error(kTarget, "cannot open database: " + error.display()); }

Result<std::unique_ptr<AppState>> init_app_state(const fs::path& data_dir, const std::string& app_version,
                                                 Clock& clock) {
    // Comes first so that the thresholds already hold for the allocations made while the database
    // is opened.
    keep_freed_memory_for_reuse();
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) return AppError::io("cannot create " + data_dir.string() + ": " + ec.message());

    // The restore has to come before Db::open: a connection opened earlier would keep using the
    // file that was replaced. The marker is held here until there is a state to record it through.
    std::optional<RestoreMarker> marker;
    if (auto applied = apply_pending_restore(data_dir); applied) {
        marker = std::move(*applied);
    } else {
        log::error(kTarget, "could not apply staged restore: " + applied.error().display());
    }

    fs::path db_path = data_dir / kDatabaseFileName;
    log::info(kTarget, "opening database at " + db_path.string());
    auto db = TRY(db::Db::open(db_path));
    TRY(db->query_text("PRAGMA journal_mode = WAL"));
    // SQLite keeps these settings per connection, not in the file, so they are set at each start.
    // In WAL mode, FULL syncs the log at every commit, and a locked database is retried for up to
    // 5000 ms before the call fails.
    TRY(db->exec("PRAGMA synchronous = FULL;\n         PRAGMA foreign_keys = ON;\n         PRAGMA busy_timeout = 5000;"));
    // Pages are read through a memory map, so the search indexes stay in memory at the counter
    // while SQLite's own page cache stays small: at the end of every write that split a page,
    // SQLite walks its whole page cache, and with a large cache each sale's commit paid for that.
    TRY(db->exec("PRAGMA mmap_size = 1073741824"));
    TRY(db::migrate(*db));
    // Run after the migrations, so it covers what they changed. A sound database answers the
    // single row "ok"; any other text, or no row, ends the start.
    auto check = TRY(db->query_text("PRAGMA quick_check"));
    if (check.value_or("") != "ok") return AppError::internal("database quick_check failed: " + check.value_or(""));
    TRY(ensure_identity_keys(*db, clock.now()));

    auto state = std::make_unique<AppState>(std::move(db), data_dir, app_version, clock);
    if (auto moved = move_clock_mark(*state); !moved) {
        log::warn(kTarget, "could not update clock high-water mark: " + moved.error().display());
    }
    // One instant for the whole catch-up, taken before the backup, so a copy that runs past
    // midnight does not shift its date.
    Instant started = state->now();

    if (marker) {
        log::warn(kTarget, "restored database from " + marker->source);
        if (auto recorded = record_restore(*state, *marker); !recorded) {
            log::error("tdm_lib::commands::backup", "could not record restore in audit log: " + recorded.error().display());
        }
    }
    // Placed after record_restore, so a backup taken now already contains the restore's audit
    // entry.
    if (auto backed = backup::maybe_scheduled_backup(*state, state->now()); !backed) {
        log::error(kTarget, "startup backup failed: " + backed.error().display());
    }
    // The lock is a temporary that lasts for this statement only, so it is released before the
    // catch-up starts.
    bool set_up = TRY(repo::is_setup_complete(*state->lock_db()));
    if (set_up) {
        if (auto caught = catch_up::catch_up_on_startup(*state, started, instant_text(started)); !caught) {
            log::warn(kTarget, "recurring expenses / due list not caught up: " + caught.error().display());
        }
    }
    return state;
}

// Returns a copy made under the lock, so the caller's session does not change when another thread
// sets a new one.
std::optional<Session> AppState::session() const {
    std::lock_guard lock(session_mutex_);
    return session_;
}

// Passing nullopt clears the session.
void AppState::set_session(std::optional<Session> session) {
    std::lock_guard lock(session_mutex_);
    session_ = std::move(session);
}

}  // namespace tdm
