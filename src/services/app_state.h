// The application state: the one object every command, the background thread and the exit hook
// share.
//
// Invariants:
//  1. The database connection is reached only through lock_db(); the lock is held for the whole
//     of a command's database work, so all database access is serialised.
//  2. The session is reached only through the session accessors, each of which holds the session
//     lock for one short step. The two locks are never held together.
//  3. Both locks are taken only through scoped guards (DbLock, std::lock_guard), so a step that
//     fails, by early return or by an exception, releases the lock as it unwinds. A std::mutex
//     left locked stays locked; none is, because no thread ends on its own while holding one: an
//     exception that escapes a thread ends the whole process.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "util/invariant_check.h"

namespace tdm {

class AppState;

// The connection behind its lock; the lock is released when this goes out of scope. The
// connection is told who holds it, so the checked build can tell a statement run without it.
class DbLock {
public:
    DbLock(std::mutex& mutex, db::Db& db) : lock_(mutex), db_(db) { db_.lock_taken(); }
    DbLock(const DbLock&) = delete;
    DbLock& operator=(const DbLock&) = delete;
    ~DbLock() { db_.lock_released(); }
    db::Db& operator*() { return db_; }
    db::Db* operator->() { return &db_; }

private:
    std::unique_lock<std::mutex> lock_;
    db::Db& db_;
};

// The calling thread does not hold the connection lock of `state`: the function takes it itself
// (taking it twice would deadlock). Checked in checked builds.
#define TDM_REQUIRES_UNLOCKED(state) \
    TDM_ASSERT(!(state).db_locked_by_this_thread(), "called holding the connection lock, which it takes itself")

class AppState {
public:
    AppState(std::unique_ptr<db::Db> db, std::filesystem::path data_dir, std::string app_version, Clock& clock)
        : db_(std::move(db)), data_dir_(std::move(data_dir)), app_version_(std::move(app_version)), clock_(clock) {
        db_->share_behind_lock();
    }

    DbLock lock_db() {
        TDM_ASSERT(!db_locked_by_this_thread(), "the connection lock taken again by the thread that holds it");
        return DbLock(db_mutex_, *db_);
    }
    bool db_locked_by_this_thread() const { return db_->lock_held_by_this_thread(); }

    std::optional<Session> session() const;
    void set_session(std::optional<Session> session);
    // Runs `change` on the session under the session lock (for the activity stamp).
    template <typename F>
    auto with_session(F&& change) {
        std::lock_guard lock(session_mutex_);
        return change(session_);
    }

    const std::filesystem::path& data_dir() const { return data_dir_; }
    const std::string& app_version() const { return app_version_; }
    Clock& clock() { return clock_; }
    Instant now() const { return clock_.now(); }

private:
    mutable std::mutex db_mutex_;
    std::unique_ptr<db::Db> db_;
    mutable std::mutex session_mutex_;
    std::optional<Session> session_;
    std::filesystem::path data_dir_;
    std::string app_version_;
    Clock& clock_;
};

inline constexpr const char* kDatabaseFileName = "tdm.db";

// Opens the shop database in `data_dir` and brings it to a ready state (see
// startup/open_shop.cpp for the order of steps). Failures up to the identity keys, and an unreadable setup flag, are
// fatal.
Result<std::unique_ptr<AppState>> init_app_state(const std::filesystem::path& data_dir, const std::string& app_version,
                                                 Clock& clock);

}  // namespace tdm
