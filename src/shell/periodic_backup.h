// The periodic-backup thread, owned by the program's entry: it checks the backup schedule every
// background::kBackupCheckInterval. Ending it ends the wait at once and joins it, so the
// application state can be closed after it without a check still running; a copy being taken is
// finished first, and a check running is either finished (finish: the close checks the rest
// anyway) or interrupted (stop: a restart, whose next start checks it again).
#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tdm {
class AppState;
}

namespace tdm::shell {

class PeriodicBackup {
public:
    // REQUIRES: `state` outlives this object.
    explicit PeriodicBackup(AppState& state);
    ~PeriodicBackup();
    PeriodicBackup(const PeriodicBackup&) = delete;
    PeriodicBackup& operator=(const PeriodicBackup&) = delete;

    // Ends the thread once the check running has ended; the copies not yet begun are left to the
    // caller. Safe to call twice, and after stop().
    void finish();
    // Ends the thread at once: a check already running is interrupted, and its copy and the
    // copies still waiting stay unchecked for the next start. Safe to call twice.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::stop_source stop_;       // ends the wait, and the checks between copies
    std::stop_source interrupt_;  // also ends the check running
    std::thread thread_;          // last: it starts once the members above exist
};

}  // namespace tdm::shell
