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

// The periodic-backup thread's body: a scheduled-backup check after every kBackupCheckInterval.
// `sleep` waits one interval and answers false to end the loop (when the shell stops the thread).
// A failed check is logged and the next one runs as usual.
void periodic_backup_loop(AppState& state, const std::function<bool(std::chrono::seconds)>& sleep);

// The exit hook: one automatic backup with the reason "app close"; a failure is logged and the
// program still exits.
void on_exit(AppState& state);

}  // namespace tdm::background
