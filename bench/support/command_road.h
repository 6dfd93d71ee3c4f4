// One command answered as the shell answers it: under a memory_release::CommandWatch, whose
// release (when the command left the program more than kLargeGrowthBytes larger) runs once the
// answer is handed over, so the next command meets what it left. Timed as the user waits: wall
// time to the answer, with the whole process's CPU time beside it (reads the command started on
// side threads included, where they ran before the answer) and the CPU time of the thread that
// answered (the command's own work, apart from reads running beside it).
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <optional>

#include "commands/dispatcher.h"
#include "services/memory_release.h"

namespace tdm::bench {

struct RoadTiming {
    double wall_ms = 0;
    double cpu_ms = 0;
    double thread_cpu_ms = 0;
};

inline double cpu_clock_ms(clockid_t clock) {
    timespec at{};
    clock_gettime(clock, &at);
    return static_cast<double>(at.tv_sec) * 1e3 + static_cast<double>(at.tv_nsec) / 1e6;
}

inline double process_cpu_ms() { return cpu_clock_ms(CLOCK_PROCESS_CPUTIME_ID); }

// Answers the command on the road; the timing, or nothing after a refusal or an error (the case
// is then skipped with the answer's text).
inline std::optional<RoadTiming> answer_on_road(benchmark::State& s, AppState& state, const char* command,
                                                const Json& args) {
    RoadTiming timing;
    commands::Reply reply;
    {
        memory_release::CommandWatch watch(state);
        const double cpu_from = process_cpu_ms();
        const double thread_cpu_from = cpu_clock_ms(CLOCK_THREAD_CPUTIME_ID);
        const auto wall_from = std::chrono::steady_clock::now();
        reply = commands::invoke_dispatcher(&state, command, args);
        timing.wall_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_from).count();
        timing.cpu_ms = process_cpu_ms() - cpu_from;
        timing.thread_cpu_ms = cpu_clock_ms(CLOCK_THREAD_CPUTIME_ID) - thread_cpu_from;
    }
    if (reply.outcome == commands::Outcome::ok) return timing;
    s.SkipWithError(reply.body.dump().substr(0, 300).c_str());
    return std::nullopt;
}

// Each iteration's answer time as the case's time (the case runs with UseManualTime), and the
// CPU time beside it as the counter cpu_ms, both averaged over the iterations.
class RoadTimes {
public:
    void add(benchmark::State& s, const RoadTiming& timing) {
        s.SetIterationTime(timing.wall_ms / 1e3);
        cpu_ms_ += timing.cpu_ms;
    }
    void report(benchmark::State& s) const {
        s.counters["cpu_ms"] = benchmark::Counter(cpu_ms_, benchmark::Counter::kAvgIterations);
    }

private:
    double cpu_ms_ = 0;
};

}  // namespace tdm::bench
