#include "startup/open_shop.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <vector>

#include "db/check/piecewise_check.h"
#include "db/database_file.h"
#include "db/migrations.h"
#include "db/owed_steps.h"
#include "db/repo/settings.h"
#include "db/search/products_search.h"
#include "db/shop_connection.h"
#include "services/access/clock_guard.h"
#include "services/background.h"
#include "services/backup/leftovers.h"
#include "services/backup/schedule.h"
#include "services/backup/staged_restore.h"
#include "services/catch_up.h"
#include "services/kept_copies.h"
#include "services/memory_release.h"
#include "util/file_cache.h"
#include "util/live_shop_file.h"
#include "util/log.h"
#include "util/private_files.h"
#include "util/ulid.h"

namespace tdm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tdm_lib";

fs::path env_dir(const char* name, const char* fallback_under_home) {
    const char* value = std::getenv(name);
    if (value && *value) return fs::path(value);
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return fs::path(home) / fallback_under_home;
}

// The database file and the companions SQLite keeps beside it. SQLite gives a new -wal or -shm
// the database file's own mode, so a private database keeps its companions private.
std::vector<fs::path> database_files(const fs::path& path) {
    return {path, fs::path(path.string() + "-wal"), fs::path(path.string() + "-shm")};
}

void keep_private(const fs::path& path) {
    if (auto ec = files::tighten(path))
        log::warn(kTarget, "cannot make " + path.string() + " private: " + ec.message());
}

// The file at `fresh`, private, with its first page written.
Result<void> start_new_database(const fs::path& fresh) {
    if (auto failed = files::make_private_file(fresh)) {
        return AppError::io("cannot create " + fresh.string() + ": " + failed.message());
    }
    auto db = TRY(db::Db::open(fresh));
    return db::use_write_ahead_log(*db);
}

// A new shop's database is made under a passing name, given its first page, and only then moved
// into place: a start that fails on the way (a full disk, a kill) leaves no empty tdm.db behind,
// which the next start would refuse, and one that fails to write it (a full disk) removes what it
// made under the passing name too.
Result<void> create_new_database(const fs::path& path) {
    fs::path fresh = path.string() + ".new";
    std::error_code ec;
    auto remove_fresh = [&] {
        for (const auto& file : database_files(fresh)) fs::remove(file, ec);
        fs::remove(fresh.string() + "-journal", ec);
    };
    remove_fresh();
    if (auto started = start_new_database(fresh); !started) {
        remove_fresh();
        return started.error();
    }
    fs::rename(fresh, path, ec);
    if (ec) return AppError::io("cannot move " + fresh.string() + " into place: " + ec.message());
    return {};
}

// A tdm.db that is a link whose target is not there (a disk not mounted) is the shop's data out
// of reach, never a new shop: the link stays as it is and the start names where it points.
AppError refuse_dangling_link(const fs::path& path) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    return AppError::io("the shop database " + path.string() + " is a link to " +
                        (ec ? std::string("a target that cannot be read") : target.string()) +
                        ", which cannot be found (is its disk connected?)");
}

// Opens the shop's database without writing to it. Only a missing path (no link there either) is
// a new shop; an empty file (a failed copy, a full disk), a link to nothing and a file that cannot
// be written are refused, so the start ends with the fatal message instead of going into setup
// over it or failing every sign-in later.
Result<std::unique_ptr<db::Db>> open_shop_database(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec == std::errc::no_such_file_or_directory) {
        std::error_code link_ec;
        if (fs::is_symlink(fs::symlink_status(path, link_ec))) return refuse_dangling_link(path);
        TRY(create_new_database(path));
    } else if (ec) {
        return AppError::io("cannot read " + path.string() + ": " + ec.message());
    } else if (size == 0) {
        return AppError::io("database file is empty: " + path.string());
    }
    if (::access(path.parent_path().c_str(), W_OK) != 0) {
        return AppError(ErrorKind::DiskReadOnly, "database folder cannot be written: " + path.parent_path().string());
    }
    // Opened before the connection, closed after it: the start's reads of the file go through it.
    auto live = std::make_unique<files::LiveShopFile>(path);
    auto db = TRY(db::Db::open_existing(path));
    db->keep_live_file(std::move(live));
    if (db::is_read_only(*db)) {
        return AppError(ErrorKind::DiskReadOnly, "database file cannot be written: " + path.string());
    }
    TRY(db->keep_linked(path));
    // Only a file that opened for writing is tightened: a refused start leaves even the modes as
    // they were.
    for (const auto& file : database_files(path)) keep_private(file);
    return db;
}

// True when the quick check, run in pieces side by side, finds the file sound. A grown shop's
// file takes several seconds to check in one piece. The shop's connection can write, so its
// check covers the CHECK constraints too.
bool sound_in_pieces(const fs::path& path) {
    auto verdict = db::check_in_pieces(path, 0, db::CheckDepth::quick, db::CheckConstraints::checked);
    return verdict && *verdict == db::PiecewiseVerdict::sound;
}

// What the start refuses is found before anything is written, so a refused file stays byte for
// byte as it was. The check reads every page, so it runs with the memory map off: read through the
// map, every page of the file would stay in the program's memory. While it runs, the parts of the
// file not yet in the system's file cache are read in large reads beside it, which after a reboot
// took a 1 GB file's start from 3 s to 1.7 s. Where the pieces find a fault or cannot be run, the
// one full check gives the answer and its words. The large reads go through the descriptor the
// connection keeps (util/live_shop_file.h): one opened and closed here would drop the connection's
// lock on the file.
Result<void> check_before_writing(db::Db& db, const fs::path& path) {
    TRY(db::check_schema_version(TRY(db::read_schema_version(db))));
    auto cached = std::async(std::launch::async | std::launch::deferred,
                             [&] { files::read_into_file_cache(db.live_file_descriptor()); });
    const bool sound = sound_in_pieces(path);
    cached.wait();
    if (sound) return {};
    auto check = TRY(db::quick_check(db));
    if (check.value_or("") != "ok") return AppError::internal("database quick_check failed: " + check.value_or(""));
    return {};
}

Result<void> ensure_identity_keys(db::Db& db, Instant now) {
    auto tx = TRY(db::WriteTx::begin(db));
    for (const char* key : {"shop_id", "device_id", "receipt_secret"}) {
        auto existing = TRY(repo::read_app_meta(db, key));
        if (existing && !existing->empty()) continue;
        TRY(repo::write_app_meta(db, key, new_ulid(now)));
    }
    return tx.commit();
}

// The shop's connection, checked, set up and migrated, with its identity keys and an applied
// restore on record. A failure closes it again before it is answered.
Result<std::unique_ptr<db::Db>> open_ready_database(const fs::path& path, Instant now) {
    auto db = TRY(open_shop_database(path));
    TRY(check_before_writing(*db, path));
    backup::remove_leftover_temporaries(path.parent_path());
    TRY(db::configure_shop_connection(*db));
    TRY(db::migrate(*db));
    TRY(ensure_identity_keys(*db, now));
    TRY(backup::record_applied_restore(*db, now));
    return db;
}

// The database's -wal and -shm that are not there (yet).
std::vector<fs::path> missing_companions(const fs::path& path) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path companion = path.string() + suffix;
        if (!fs::exists(fs::symlink_status(companion, ec))) missing.push_back(std::move(companion));
    }
    return missing;
}

// A start that failed once it had opened the database (a full disk: the -shm index could not grow)
// leaves no companion of a few bytes behind. Only those it made itself go, and only while they
// hold nothing: a -wal shorter than its 32-byte header has no frame, and the -shm index is made
// afresh by every open.
void remove_empty_companions(const std::vector<fs::path>& made) {
    constexpr std::uintmax_t kWalHeaderBytes = 32;
    std::error_code ec;
    for (const auto& companion : made) {
        const auto size = fs::file_size(companion, ec);
        if (ec) continue;
        const bool is_wal = companion.string().ends_with("-wal");
        if (is_wal && size >= kWalHeaderBytes) continue;
        fs::remove(companion, ec);
    }
}

// A file from elsewhere (a restored backup, or one an older version wrote, brought forward by the
// migrations) never brings its kept tables in as they are: while the file owes their check, those
// that differ from their rows are made again from them, and only then is the mark cleared (a start
// cut off in between leaves a check that finds nothing to mend). A failure is logged and the start
// goes on, the check still owed; the shop's check reports the tables that are still stale.
Result<void> check_owed_kept_copies(db::Db& db, Instant now) {
    if (!TRY(db::owed_step(db, db::OwedStep::kept_copies_check))) return {};
    auto mended = TRY(kept_copies::mend_kept_copies(db, now, std::nullopt));
    if (!mended.empty()) log::warn(kTarget, "kept tables rebuilt from their rows: " + Json(mended).dump());
    auto tx = TRY(db::WriteTx::begin(db));
    TRY(db::clear_owed_step(db, db::OwedStep::kept_copies_check));
    return tx.commit();
}

Result<void> move_clock_mark(AppState& state) {
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(access::advance_clock_mark(*conn, state.now()));
    return tx.commit();
}

void catch_up_set_up_shop(db::Db& conn, Instant now) {
    if (auto caught = catch_up::catch_up_on_startup(conn, now, instant_text(now)); !caught) {
        log::warn(kTarget, "recurring expenses / due list not caught up: " + caught.error().display());
    }
}

// The catch-up of StartupCatchUp, in pieces, through a connection of its own with the shop
// connection's settings. It is not memory-mapped: the years of bills it reads do not stay in the
// program's memory.
void catch_up_beside(const fs::path& data_dir, Instant now, const std::function<void()>& between_pieces) {
    const fs::path path = data_dir / kDatabaseFileName;
    auto opened = db::Db::open_existing(path);
    if (!opened) {
        log::warn(kTarget, "recurring expenses / due list not caught up: " + opened.error().display());
        return;
    }
    db::Db& conn = **opened;
    if (auto linked = conn.keep_linked(path); !linked) {
        log::warn(kTarget, "recurring expenses / due list not caught up: " + linked.error().display());
        return;
    }
    if (auto configured = db::configure_shop_connection(conn); !configured) {
        log::warn(kTarget, "recurring expenses / due list not caught up: " + configured.error().display());
        return;
    }
    auto set_up = repo::is_setup_complete(conn);
    if (!set_up) {
        log::warn(kTarget, "recurring expenses / due list not caught up: " + set_up.error().display());
        return;
    }
    if (!*set_up) return;
    if (auto caught = catch_up::catch_up_in_pieces(conn, now, instant_text(now), between_pieces); !caught) {
        log::warn(kTarget, "recurring expenses / due list not caught up: " + caught.error().display());
    }
}

// The sign-in screen's commands, which go on beside the start-up catch-up.
bool is_sign_in_command(std::string_view name) {
    return name == "app_status" || name == "login" || name == "dismiss_restore_notice";
}

// The searches allocate and free buffers of a few hundred KiB on every keystroke. By default the
// allocator hands such memory back to the system at once and faults it in again on the next
// search, which costs more than the search itself; keeping it for reuse is what a long-running
// counter program wants. (One arena for every thread would let the idle release hand back what
// side threads freed, but it makes the reads split over side threads, the first stock list page
// and a year's item sales, wait on one another's allocations: up to twice as slow.)
// What a long spell without commands leaves is handed back by the idle release
// (services/memory_release.h).
void keep_freed_memory_for_reuse() {
    mallopt(M_MMAP_THRESHOLD, memory_release::kOwnMapFromBytes);
    mallopt(M_TRIM_THRESHOLD, memory_release::kKeptFreeTopBytes);
}

}  // namespace

Result<AppFolders> resolve_folders() {
    fs::path data = env_dir("XDG_DATA_HOME", ".local/share");
    fs::path state = env_dir("XDG_STATE_HOME", ".local/state");
    if (data.empty()) return AppError::io("cannot resolve the data folder: neither XDG_DATA_HOME nor HOME is set");
    AppFolders folders;
    folders.data_dir = data / kAppIdentifier;
    if (!state.empty()) folders.log_dir = state / kAppIdentifier / "logs";
    return folders;
}

std::string fatal_message(const AppError& error, const fs::path& database_path) {
    std::error_code ec;
    if (error.kind() == ErrorKind::DiskFull) {
        return "The disk that holds the shop's data is full, so the app cannot start.\n\nFree some space on it, then "
               "start the app again. Your data has not been deleted.\n\nData folder: " +
               database_path.parent_path().string();
    }
    if (error.kind() == ErrorKind::DiskReadOnly) {
        return "The shop's data cannot be written: its folder or its database file is read-only, so the app cannot "
               "start.\n\nCheck that the disk is not write-protected and that the folder and its files may be written "
               "by this user account, then start the app again. Your data has not been deleted.\n\nData folder: " +
               database_path.parent_path().string();
    }
    if (fs::is_symlink(fs::symlink_status(database_path, ec)) && !fs::exists(database_path, ec)) {
        return "The shop database is a link to " + fs::read_symlink(database_path, ec).string() +
               ", which cannot be found.\n\nConnect the disk it is on, then start the app again. Your data has not "
               "been deleted.\n\nDatabase: " +
               database_path.string();
    }
    return "The shop database could not be opened.\n\nYour data has not been deleted. Please contact support and "
           "send the log file.\n\nDatabase: " +
           database_path.string();
}

void log_fatal_start(const AppError& error) { log::error(kTarget, "cannot open database: " + error.display()); }

Result<std::unique_ptr<AppState>> init_app_state(const fs::path& data_dir, const std::string& app_version,
                                                 Clock& clock) {
    return init_app_state(data_dir, app_version, clock, StartBackup::before_answering);
}

Result<std::unique_ptr<AppState>> init_app_state(const fs::path& data_dir, const std::string& app_version, Clock& clock,
                                                 StartBackup start_backup, StartCatchUp start_catch_up) {
    keep_freed_memory_for_reuse();
    if (auto ec = files::make_private_folder(data_dir)) {
        if (!fs::is_directory(data_dir)) {
            // A new shop's folder that cannot be made where it belongs is the user's to mend, as
            // an existing shop's read-only folder is.
            const bool read_only = ec == std::errc::read_only_file_system || ec == std::errc::permission_denied;
            return AppError(read_only ? ErrorKind::DiskReadOnly : ErrorKind::Io,
                            "cannot create " + data_dir.string() + ": " + ec.message());
        }
        log::warn(kTarget, "cannot make " + data_dir.string() + " private: " + ec.message());
    }

    if (auto applied = backup::apply_pending_restore(data_dir, clock.now()); !applied) {
        log::error(kTarget, "could not apply staged restore: " + applied.error().display());
    }

    fs::path db_path = data_dir / kDatabaseFileName;
    log::info(kTarget, "opening database at " + db_path.string());
    const auto missing = missing_companions(db_path);
    auto ready = open_ready_database(db_path, clock.now());
    if (!ready) {
        remove_empty_companions(missing);
        return ready.error();
    }

    auto state = std::make_unique<AppState>(std::move(*ready), data_dir, app_version, clock);
    if (auto moved = move_clock_mark(*state); !moved) {
        log::warn(kTarget, "could not update clock high-water mark: " + moved.error().display());
    }
    Instant started = state->now();

    if (auto checked = check_owed_kept_copies(*state->lock_db(), state->now()); !checked) {
        log::error(kTarget, "kept tables not compared with their rows: " + checked.error().display());
    }
    // Where no background thread runs, no one else would check the copy, nor the copies an earlier
    // run left unchecked (a start killed before its check): all are checked here, oldest first.
    if (start_backup == StartBackup::before_answering) {
        if (auto backed = backup::maybe_scheduled_backup(*state, state->now(), backup::CopyCheck::later); !backed) {
            log::error(kTarget, "startup backup failed: " + backed.error().display());
        }
        background::check_waiting_backups(*state);
    }
    if (start_catch_up == StartCatchUp::before_answering) {
        bool set_up = TRY(repo::is_setup_complete(*state->lock_db()));
        if (set_up) catch_up_set_up_shop(*state->lock_db(), started);
    }
    // The check before writing and the catch-up freed what they read, but the allocator keeps up
    // to its trim threshold for reuse (keep_freed_memory_for_reuse), per thread's arena: handed
    // back once here, the counter starts from its own memory only.
    malloc_trim(0);
    return state;
}

void start_reading_counter_index(AppState& state) {
    if (auto started = repo::start_reading_line_index(*state.lock_db()); !started) {
        log::warn(kTarget, "product index not read at start: " + started.error().display());
    }
}

StartupCatchUp::StartupCatchUp(AppState& state) : state_(state), started_(state.now()) {}

void StartupCatchUp::run() {
    background::run_guarded("start-up catch-up", [this] {
        catch_up_beside(state_.data_dir(), started_, [this] { let_sign_in_go_first(); });
    });
    malloc_trim(0);
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
}

void StartupCatchUp::before_command(std::string_view name) {
    std::unique_lock lock(mutex_);
    if (is_sign_in_command(name)) {
        ++sign_in_running_;
        return;
    }
    changed_.wait(lock, [this] { return done_; });
}

void StartupCatchUp::after_command(std::string_view name) {
    if (!is_sign_in_command(name)) return;
    {
        std::lock_guard lock(mutex_);
        --sign_in_running_;
    }
    changed_.notify_all();
}

void StartupCatchUp::let_sign_in_go_first() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return sign_in_running_ == 0; });
}

std::optional<Session> AppState::session() const {
    std::lock_guard lock(session_mutex_);
    return session_;
}

void AppState::set_session(std::optional<Session> session) {
    std::lock_guard lock(session_mutex_);
    session_ = std::move(session);
}

}  // namespace tdm
