// The idle watcher's thread, owned by the program's entry beside the periodic backup: every
// memory_release::kIdleCheckInterval it asks whether the program has gone idle long enough to hand
// its memory back. Stopping it ends the wait at once and joins it, so the application state can be
// closed after it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tdm {
class AppState;
}

namespace tdm::shell {

class IdleWatcher {
public:
    // REQUIRES: `state` outlives this object.
    explicit IdleWatcher(AppState& state);
    ~IdleWatcher();
    IdleWatcher(const IdleWatcher&) = delete;
    IdleWatcher& operator=(const IdleWatcher&) = delete;

    // Ends the thread (a release already running finishes first). Safe to call twice.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the members above exist
};

}  // namespace tdm::shell
