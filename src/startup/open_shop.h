// The program's entry and start-up: folders, the log facility, the application state and the
// fatal path. The shell (src/shell/) calls these; the command runner for tests does too.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/result.h"
#include "services/app_state.h"

namespace tdm {

inline constexpr const char* kProductName = "Tandoma";
inline constexpr const char* kAppVersion = "1.0.3";
inline constexpr const char* kAppIdentifier = "pk.tandoma.app";

struct AppFolders {
    std::filesystem::path data_dir;
    std::filesystem::path log_dir;
};

// $XDG_DATA_HOME/<id> and $XDG_STATE_HOME/<id>/logs, with the usual fall-backs under $HOME.
Result<AppFolders> resolve_folders();

// The text users see when the database cannot be opened for `error`: a full disk and a folder or
// file that cannot be written name the data folder, and a link to nothing names its target, as
// what the user can mend; anything else asks for the log file.
std::string fatal_message(const AppError& error, const std::filesystem::path& database_path);

// Logs "cannot open database: {}" for a failed start.
void log_fatal_start(const AppError& error);

// Where a start takes the scheduled backup that has fallen due: before the state is handed back,
// checked and named there with every copy an earlier run left unchecked (where no background
// thread runs: tdm-script and the tests), or left to the periodic-backup thread's first step
// (services/background.h), which also checks the copies left, so that the first answer waits for no copy.
enum class StartBackup { before_answering, on_background_thread };

// Where a start runs the catch-up of a set-up shop (services/catch_up.h): before the state is handed back,
// or beside the first answer (StartupCatchUp), so that the first answer waits for no read of the
// shop's history.
enum class StartCatchUp { before_answering, beside_first_answer };

// init_app_state (services/app_state.h), which takes the backup and runs the catch-up before answering,
// with the choices made.
Result<std::unique_ptr<AppState>> init_app_state(const std::filesystem::path& data_dir, const std::string& app_version,
                                                 Clock& clock, StartBackup start_backup,
                                                 StartCatchUp start_catch_up = StartCatchUp::before_answering);

// Starts reading what the counter's search rests on, beside the first screens, once the start has
// written what it writes (a commit by another connection would make the read start again). A
// failure is logged; the first search then reads it.
// REQUIRES: made without the connection lock held.
void start_reading_counter_index(AppState& state);

// The catch-up of a start that left it beside the first answer.
//
// Invariants:
//  1. It writes through a connection of its own, so the shop's connection stays free for the
//     sign-in screen's commands.
//  2. The sign-in screen's commands (app_status, login, dismiss_restore_notice) go on at once;
//     every other command waits for its end (before_command): none sees the shop before it is
//     caught up, as at a start that runs it before answering. A failed catch-up is logged and the
//     commands go on, as at any start.
//  3. It writes in short transactions (catch_up_in_pieces) and, between two, waits until no
//     sign-in command is running: a sign-in waits on the write lock for at most one piece. Those
//     commands write nothing the catch-up reads (a user's failed tries, the audit log, a notice
//     file), so the
//     reminder schedule it planned before them is still the one to write.
//  4. Its time is the moment it was made, right after the start, as a start's catch-up takes the
//     start's time.
class StartupCatchUp {
public:
    // REQUIRES: `state` outlives this object; the state was made with
    // StartCatchUp::beside_first_answer.
    explicit StartupCatchUp(AppState& state);

    // Runs the catch-up on the calling thread, then lets the commands waiting for it go on. Run
    // on the start's own thread, what it reads and frees goes back to the system at its end
    // (memory freed by a thread of its own would stay with that thread's allocator arena).
    void run();

    // Called before the command `name` runs: returns at once for the sign-in screen's commands,
    // else once run() has ended. Every call is followed by after_command once the command ends.
    void before_command(std::string_view name);
    void after_command(std::string_view name);

private:
    // Called by run() between two of its write transactions: returns once no sign-in command is
    // running.
    void let_sign_in_go_first();

    AppState& state_;
    const Instant started_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;        // under mutex_
    int sign_in_running_ = 0;  // under mutex_
};

}  // namespace tdm
