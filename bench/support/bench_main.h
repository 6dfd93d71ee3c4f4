// The main of every bench program: Google Benchmark's own, except that a case that stopped with an
// error (SkipWithError) fails the run, so a figure that was never measured cannot pass unseen.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace tdm::bench {

// The display reporter the flags choose, and a count of the runs that reported an error.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    explicit ErrorCountingReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}
    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) errors_ += run.error_occurred ? 1 : 0;
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }
    int errors() const { return errors_; }

private:
    benchmark::BenchmarkReporter* shown_;
    int errors_ = 0;
};

// Runs the cases the flags choose, once benchmark::Initialize has read them; 1 when one errored.
inline int run_initialized_benches() {
    ErrorCountingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.errors() == 0) return 0;
    std::fprintf(stderr, "%d bench run(s) stopped with an error\n", reporter.errors());
    return 1;
}

inline int run_benches(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    return run_initialized_benches();
}

}  // namespace tdm::bench
