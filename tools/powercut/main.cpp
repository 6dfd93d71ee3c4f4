// Runs N power cuts (seeds FIRST .. FIRST+N-1) against a day of counter work and prints the
// figures: cuts, sales answered and checked, backups and branch transfers checked, refusals,
// restores applied, the wall time, and every failure with its seed.
//
//   tdm_powercut 10000 [FIRST]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "powercut/power_cut_run.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CUTS [FIRST_SEED]\n", argv[0]);
        return 2;
    }
    const long cuts = std::strtol(argv[1], nullptr, 10);
    // Without FIRST_SEED the start is drawn at random. The summary prints it, so the same seeds
    // can be run again by passing it back.
    const std::uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::random_device{}();
    const fs::path base = fs::temp_directory_path() / ("tdm-powercut-" + std::to_string(first));
    // The folder's name depends only on the first seed, so a run that ended early may have left
    // files under it. Two runs at the same time need different first seeds, or one would delete
    // the other's folder.
    fs::remove_all(base);
    fs::create_directories(base);

    // Taken before the shop is built, so the wall time includes that setup as well as the cuts.
    const auto started = std::chrono::steady_clock::now();
    tdm::testing::PowerCutShop shop(base);
    // Faults without any cut do not stop the run, but they make the exit status 1.
    for (const auto& fault : shop.uncut_faults()) std::printf("uncut run failed: %s\n", fault.c_str());
    long answered = 0, checked = 0, refused = 0, failed = 0, backups = 0, transfers = 0, restored = 0;
    for (long i = 0; i < cuts; ++i) {
        // With FIRST_SEED 500 the third cut (i = 2) gets seed 502; running "1 502" repeats that
        // seed alone.
        const auto outcome = shop.cut(first + i);
        answered += outcome.sales_answered;
        checked += outcome.sales_checked;
        backups += outcome.backups_checked;
        transfers += outcome.transfers_checked;
        restored += outcome.restored ? 1 : 0;
        // A refusal is counted apart from failures and does not by itself change the exit status.
        if (outcome.refused) {
            ++refused;
            answered -= outcome.sales_answered;  // a refused file is not checked sale by sale
            std::printf("refused seed %llu: %s\n", static_cast<unsigned long long>(outcome.seed),
                        outcome.refusal.c_str());
        }
        // Counts cuts, not faults: a cut with three faults prints three lines and adds one.
        if (!outcome.faults.empty()) ++failed;
        for (const auto& fault : outcome.faults) {
            std::printf("FAILED seed %llu (cut at operation %llu): %s\n", static_cast<unsigned long long>(outcome.seed),
                        static_cast<unsigned long long>(outcome.cut_after), fault.c_str());
        }
    }
    std::printf("operations in an uncut run: %llu\n", static_cast<unsigned long long>(shop.operations_without_cut()));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    std::printf("cuts: %ld (seeds %llu..%llu)\nsales answered (in opened files): %ld\nsales checked whole: %ld\n"
                "listed backups checked sound: %ld\nbranch transfers checked: %ld\nrestores applied: %ld\n"
                "refusals: %ld\nfailed cuts: %ld\nwall time: %lld s\n",
                cuts, static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + cuts - 1),
                answered, checked, backups, transfers, restored, refused, failed, static_cast<long long>(seconds));
    fs::remove_all(base);
    return failed == 0 && shop.uncut_faults().empty() ? 0 : 1;
}
