// The work that runs outside any command: the periodic-backup loop (run on a thread the shell
// owns and joins) and the exit hook. Both reach
// the database only through the application state; the backup calls take the connection lock
// themselves, so neither holds a lock while it waits.
#pragma once

#include <chrono>
#include <functional>

namespace tdm {
class AppState;
}

namespace tdm::background {

inline constexpr std::chrono::seconds kBackupCheckInterval{600};

// Runs `task` at a thread's boundary: anything it throws (a std::filesystem error, bad_alloc, any
// other object) is logged under `what` instead of ending the program through std::terminate.
// Answers false when the task threw.
bool run_guarded(const char* what, const std::function<void()>& task) noexcept;

// The periodic-backup thread's body: a scheduled-backup check after every kBackupCheckInterval.
// `sleep` waits one interval and answers false to end the loop (when the shell stops the thread).
// A failed or throwing check is logged and the next one runs as usual.
void periodic_backup_loop(AppState& state, const std::function<bool(std::chrono::seconds)>& sleep);

// The exit hook: one automatic backup with the reason "app close"; a failure (or a throw) is
// logged and the program still exits.
void on_exit(AppState& state);

}  // namespace tdm::background
