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
                      return !wake_.wait_for(lock, interval, [this] { return stopping_; });
                  },
                  [this] {
                      std::lock_guard lock(mutex_);
                      return stopping_;
                  });
          });
      }) {}

PeriodicBackup::~PeriodicBackup() { stop(); }

void PeriodicBackup::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

}  // namespace tdm::shell
