// The periodic-backup thread, owned by the program's entry: it checks the backup schedule every
// background::kBackupCheckInterval, and stopping it ends the wait (or the backup check running)
// at once and joins it, so the application state can be closed after it without a check still
// running. A copy being taken is finished first.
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

    // Ends the thread (a check already running is interrupted; it and the backups still waiting
    // for their check wait for the next start). Safe to call twice.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::stop_source stop_;
    std::thread thread_;  // last: it starts once the members above exist
};

}  // namespace tdm::shell
