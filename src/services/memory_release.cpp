#include "services/memory_release.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <mutex>

#include "db/shop_connection.h"
#include "services/app_state.h"
#include "services/reports/kept_report.h"
#include "util/log.h"

namespace tdm::memory_release {

namespace {

constexpr const char* kTarget = "tdm_lib";

struct Activity {
    std::mutex mutex;
    int running = 0;
    IdleClock::time_point last_ended{};
    bool released_since = false;
};

Activity& activity() {
    static Activity record;
    return record;
}

// The release after a large command leaves the kept report: the screen is still reading it.
void release_pages(AppState& state, bool drop_kept_report) {
    {
        auto conn = state.lock_db();
        if (drop_kept_report) conn->row_cache<reports::KeptReport>().clear();
        if (auto released = db::release_memory(*conn); !released) {
            log::warn(kTarget, "memory not released: " + released.error().display());
        }
    }
    malloc_trim(0);
}

}  // namespace

void release(AppState& state) { release_pages(state, true); }

CommandWatch::CommandWatch(AppState& state) : state_(state), resident_before_(resident_bytes()) {
    auto& record = activity();
    std::lock_guard lock(record.mutex);
    ++record.running;
    record.released_since = false;
}

CommandWatch::~CommandWatch() {
    {
        auto& record = activity();
        std::lock_guard lock(record.mutex);
        --record.running;
        record.last_ended = IdleClock::now();
    }
    if (resident_bytes() - resident_before_ > kLargeGrowthBytes) release_pages(state_, false);
}

bool release_when_idle(AppState& state, IdleClock::time_point now) {
    {
        auto& record = activity();
        std::lock_guard lock(record.mutex);
        if (record.running > 0 || record.released_since || now - record.last_ended < kIdleBeforeRelease) return false;
        record.released_since = true;
    }
    release(state);
    return true;
}

std::int64_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace tdm::memory_release
