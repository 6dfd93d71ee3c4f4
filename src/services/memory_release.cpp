#include "services/memory_release.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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

// The product line index stays: the counter's search rests on it at every keystroke, and on a
// large catalogue reading it again costs the first searches after a pause far more than their
// budget, while it holds a small part of what the others do.
void drop_kept_structures(db::Db& conn) {
    conn.row_cache<reports::KeptReport>().clear();
    conn.row_cache<repo::ProductRowCache>().release();
    conn.row_cache<repo::StockListOrder>().release();
    conn.row_cache<repo::StockTotals>().release();
}

// The allocator's arenas other than the main one, counted from its own report.
int thread_arenas() {
    char* report = nullptr;
    std::size_t length = 0;
    FILE* out = open_memstream(&report, &length);
    if (!out) return 0;
    malloc_info(0, out);
    std::fclose(out);
    int arenas = 0;
    for (const char* at = report; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++arenas;
    std::free(report);
    return arenas > 0 ? arenas - 1 : 0;
}

// A free in every arena no thread holds, so that each trims its top while the threshold is low
// (invariant 4). A thread's first allocation takes an arena no other thread holds, so while all of
// these threads hold a block each, each has an arena of its own. A free of at least 64 KB is the
// one after which the allocator looks at the arena's top. The count takes in the arenas that live
// threads hold (the command worker's, the idle watcher's), so as many of these threads get new
// ones instead: a new arena holds a few pages, and the allocator makes at most eight per core.
void free_in_unheld_arenas() {
    constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
    const int count = thread_arenas();
    std::latch all_holding(count);
    std::vector<std::thread> threads;
    threads.reserve(count);
    try {
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&all_holding] {
                auto* block = static_cast<volatile char*>(std::malloc(kBlockBytes));
                if (block) block[0] = 0;  // a block only freed again could be left out by the compiler
                all_holding.arrive_and_wait();
                std::free(const_cast<char*>(block));
            });
        }
    } catch (const std::system_error& e) {
        all_holding.count_down(count - static_cast<int>(threads.size()));
        log::warn(kTarget, std::string("arena tops not handed back: ") + e.what());
    }
    for (auto& thread : threads) thread.join();
}

// The trim threshold lowered to nothing for the length of an idle release, then set back.
class TrimEverything {
public:
    TrimEverything() { mallopt(M_TRIM_THRESHOLD, 0); }
    ~TrimEverything() { mallopt(M_TRIM_THRESHOLD, kKeptFreeTopBytes); }
    TrimEverything(const TrimEverything&) = delete;
    TrimEverything& operator=(const TrimEverything&) = delete;
};

// After a large command the kept structures and the arenas' tops stay (that command likely built
// the report the screen reads next, and the next read reuses the tops); an idle spell hands those
// back too. The frees of the dropped structures trim the tops of the arenas they came from.
void hand_back(AppState& state, bool idle) {
    std::optional<TrimEverything> lowered;
    if (idle) lowered.emplace();
    {
        auto conn = state.lock_db();
        if (idle) drop_kept_structures(*conn);
        db::release_memory(*conn);
    }
    if (idle) free_in_unheld_arenas();
    malloc_trim(0);
}

}  // namespace

void release(AppState& state) { hand_back(state, false); }

void release_all(AppState& state) { hand_back(state, true); }

CommandWatch::CommandWatch(AppState& state) : state_(state) {
    TDM_REQUIRES_UNLOCKED(state_);
    const std::int64_t before = resident_bytes();
    auto& record = activity();
    std::lock_guard lock(record.mutex);
    ++record.running;
    record.released_since = false;
    if (record.resident_floor == 0 || before < record.resident_floor) record.resident_floor = before;
}

CommandWatch::~CommandWatch() {
    TDM_REQUIRES_UNLOCKED(state_);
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
