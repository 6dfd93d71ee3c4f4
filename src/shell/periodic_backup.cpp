#include "shell/periodic_backup.h"

#include "services/background.h"

namespace tdm::shell {

PeriodicBackup::PeriodicBackup(AppState& state)
    : thread_([this, &state] {
          // The loop guards each check; this guards the wait itself, the thread's last boundary.
          background::run_guarded("periodic backup thread", [this, &state] {
              background::periodic_backup_loop(
                  state,
                  [this](std::chrono::seconds interval) {
                      std::unique_lock lock(mutex_);
                      return !wake_.wait_for(lock, interval, [this] { return stop_.stop_requested(); });
                  },
                  [this] { return stop_.stop_requested(); }, interrupt_.get_token());
          });
      }) {}

PeriodicBackup::~PeriodicBackup() { stop(); }

void PeriodicBackup::stop() {
    interrupt_.request_stop();
    finish();
}

void PeriodicBackup::finish() {
    {
        // Under the lock, so that the wait cannot miss it between its test and its sleep.
        std::lock_guard lock(mutex_);
        stop_.request_stop();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

}  // namespace tdm::shell
