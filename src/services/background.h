// The work that runs outside any command: the periodic-backup loop (run on a thread the shell
// owns and joins, which also checks the backups left unchecked), the exit hook and the check of
// the copies the close leaves. Both reach
// the database only through the application state; the backup calls take the connection lock
// themselves, so neither holds a lock while it waits.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

namespace tdm {
class AppState;
}

namespace tdm::background {

inline constexpr std::chrono::seconds kBackupCheckInterval{600};

// Runs `task` at a thread's boundary: anything it throws (a std::filesystem error, bad_alloc, any
// other object) is logged under `what` instead of ending the program through std::terminate.
// Answers false when the task threw.
bool run_guarded(const char* what, const std::function<void()>& task) noexcept;

// The periodic-backup thread's body: first, at low priority, the scheduled backup's copy when one
// is due (a start that leaves it to this thread answers before any copy is taken) and the check
// and naming of the backups left unchecked, that copy's and those of the last close; then a
// scheduled-backup check after every kBackupCheckInterval.
// `sleep` waits one interval and answers false to end the loop (when the shell stops the thread).
// A failed or throwing check is logged and the next one runs as usual.
// `stopping` answers whether the thread is being ended, so that the naming stops between copies;
// a stop requested through `interrupt` also ends the check running (its copy stays unchecked).
void periodic_backup_loop(
    AppState& state, const std::function<bool(std::chrono::seconds)>& sleep,
    const std::function<bool()>& stopping = [] { return false; }, std::stop_token interrupt = {});

// The exit hook: one automatic backup with the reason "app close", left unchecked so that it
// costs the close no more than the copy (check_waiting_backups checks it before the process
// ends); a failure (or a throw) is logged and the program still exits. Answers false when the
// backup was due and not written (a full or read-only disk), so that the close can say so.
bool on_exit(AppState& state);

// Checks and names every copy still unchecked, oldest first, on the calling thread: what a process
// that runs no background thread does before its first answer (tdm-script), and what the program
// does after its window is gone and before the process ends, so that each copy a session took
// ends a listed backup however short the session. A failure (or a throw) is logged.
void check_waiting_backups(AppState& state);

}  // namespace tdm::background
