/*
 * Runs a background thread that alternates a timed wait with a call to release_when_idle, until
 * stop() sets the shared flag under the mutex and wakes it.
 */
#include "shell/idle_watcher.h"

#include "services/background.h"
#include "services/memory_release.h"

namespace tdm::shell {

IdleWatcher::IdleWatcher(AppState& state)
    : thread_([this, &state] {
          background::run_guarded("idle watcher thread", [this, &state] {
              std::unique_lock lock(mutex_);
              while (!wake_.wait_for(lock, memory_release::kIdleCheckInterval, [this] { return stopping_; })) {
                  // Released during the call, so that stop() can set its flag meanwhile; wait_for
                  // needs it held again.
                  lock.unlock();
                  memory_release::release_when_idle(state);
                  lock.lock();
              }
          });
      }) {}

IdleWatcher::~IdleWatcher() { stop(); }

void IdleWatcher::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

}  // namespace tdm::shell
