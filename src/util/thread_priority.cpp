#include "util/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "util/log.h"

namespace tdm::util {

namespace {
constexpr const char* kTarget = "tdm_lib";
constexpr int kLowPriorityNice = 10;
// ioprio_set(2): IOPRIO_WHO_PROCESS (a thread id), and class 2 (best effort) at level 7.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioBestEffortLowest = (2 << 13) | 7;
}  // namespace

void lower_this_thread_priority() {
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    if (::setpriority(PRIO_PROCESS, thread, kLowPriorityNice) != 0) {
        log::warn(kTarget, std::string("cannot lower the background thread's priority: ") + std::strerror(errno));
    }
    // The lowest level of the normal disk class: unlike the idle class it still moves on a busy disk.
    if (::syscall(SYS_ioprio_set, kIoprioWhoProcess, thread, kIoprioBestEffortLowest) != 0) {
        log::warn(kTarget, std::string("cannot lower the background thread's disk priority: ") + std::strerror(errno));
    }
}

unsigned usable_cores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace tdm::util
