// The work that runs outside any command: the periodic-backup thread and the exit hook. Both reach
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

// Starts the periodic-backup thread: it sleeps kBackupCheckInterval before every scheduled-backup
// check, for as long as the process lives. Never joined. REQUIRES: `state` outlives the process's
// threads (it is the managed state).
void start_periodic_backup(AppState& state);

// The thread's body. `sleep` waits one interval and answers false to end the loop (tests end it;
// the real thread never does). A failed check is logged and the next one runs as usual.
void periodic_backup_loop(AppState& state, const std::function<bool(std::chrono::seconds)>& sleep);

// The exit hook: one automatic backup with the reason "app close"; a failure is logged and the
// program still exits.
void on_exit(AppState& state);

}  // namespace tdm::background
