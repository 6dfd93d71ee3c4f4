#include "services/memory_release.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "db/search/product_line_index.h"
#include "db/search/products_row_cache.h"
#include "db/search/stock_list_order.h"
#include "db/search/stock_totals.h"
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
    // The least resident figure since the last release (0 before the first command): growth is
    // counted from here, so that many small reads add up as one large one would.
    std::int64_t resident_floor = 0;
};

Activity& activity() {
    static Activity record;
    return record;
}

void drop_kept_structures(db::Db& conn) {
    conn.row_cache<reports::KeptReport>().clear();
    conn.row_cache<repo::ProductLineIndex>().release();
    conn.row_cache<repo::ProductRowCache>().release();
    conn.row_cache<repo::StockListOrder>().release();
    conn.row_cache<repo::StockTotals>().release();
}

// After a large command the kept structures stay (that command likely built the report the screen
// reads next); an idle spell drops them too.
void hand_back(AppState& state, bool kept_structures) {
    {
        auto conn = state.lock_db();
        if (kept_structures) drop_kept_structures(*conn);
        if (auto released = db::release_memory(*conn); !released) {
            log::warn(kTarget, "memory not released: " + released.error().display());
        }
    }
    malloc_trim(0);
}

}  // namespace

void release(AppState& state) { hand_back(state, false); }

void release_all(AppState& state) { hand_back(state, true); }

CommandWatch::CommandWatch(AppState& state) : state_(state) {
    const std::int64_t before = resident_bytes();
    auto& record = activity();
    std::lock_guard lock(record.mutex);
    ++record.running;
    record.released_since = false;
    if (record.resident_floor == 0 || before < record.resident_floor) record.resident_floor = before;
}

CommandWatch::~CommandWatch() {
    auto& record = activity();
    const std::int64_t after = resident_bytes();
    bool grown = false;
    {
        std::lock_guard lock(record.mutex);
        --record.running;
        record.last_ended = IdleClock::now();
        grown = after - record.resident_floor > kLargeGrowthBytes;
    }
    if (!grown) return;
    release(state_);
    const std::int64_t released = resident_bytes();
    std::lock_guard lock(record.mutex);
    record.resident_floor = released;
}

bool release_when_idle(AppState& state, IdleClock::time_point now) {
    {
        auto& record = activity();
        std::lock_guard lock(record.mutex);
        if (record.running > 0 || record.released_since || now - record.last_ended < kIdleBeforeRelease) return false;
        record.released_since = true;
    }
    release_all(state);
    return true;
}

// Read with one plain system call on a file kept open: every command reads it twice, and opening
// the file (its path walked through /proc each time) costs more than the reading itself.
std::int64_t resident_bytes() {
    static const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128];
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    text[n] = '\0';
    long long size = 0, resident = 0;
    if (std::sscanf(text, "%lld %lld", &size, &resident) != 2) return 0;
    return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace tdm::memory_release
