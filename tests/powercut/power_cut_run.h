// One power cut against a shop: a copy of a prepared shop runs two days of counter work through
// the real command road (sales, a customer import, a branch transfer export, a backup, a day
// close, then a restore of that backup) on a PowerCutDisk that dies at a seeded point; the files
// as they stand after the cut are then started the way the program starts and checked: the start
// succeeds or refuses with an error, the file passes integrity_check, the audit chain holds, every
// sale answered as saved is there with its lines, payments and stock movements, numbered without
// a gap (up to the backup when a restore was applied, which an answered one must be), every
// listed backup passes the program's own check and an answered one is listed, and a booked
// branch transfer has its file whole beside it (a file without a booking only from an export the
// cut cut short).
//
// Invariants: the prepared shop is made once, outside the test disk, and never changed; each cut
// works in its own folders under the run's base folder and removes them afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/instant.h"

namespace tdm {
class AppState;
}

namespace tdm::testing {

struct CutOutcome {
    std::uint64_t seed = 0;
    std::uint64_t cut_after = 0;  // the counted operation at which the power went (past the last: after all)
    int sales_answered = 0;       // sales answered as saved before the cut
    int sales_checked = 0;        // of those, found whole after the cut
    int backups_checked = 0;      // listed backups found sound after the cut
    int transfers_checked = 0;    // booked transfers (or placed branch files) checked against each other
    bool restored = false;        // the start applied the staged restore
    bool refused = false;         // the start refused the files with an error
    std::string refusal;
    std::vector<std::string> faults;  // what was wrong after the cut; empty when sound
};

class PowerCutShop {
public:
    // Prepares the shop under `base` (which must exist and be empty) and measures how many disk
    // operations the whole workload makes without a cut.
    explicit PowerCutShop(std::filesystem::path base);

    // Runs the workload with a cut at a point drawn from `seed` and checks what is left.
    CutOutcome cut(std::uint64_t seed);

    std::uint64_t operations_without_cut() const { return operations_; }
    // Faults of the uncut run (a workload that fails on a live disk proves nothing).
    const std::vector<std::string>& uncut_faults() const { return uncut_faults_; }

private:
    struct Answered {
        std::int64_t id;
        std::string number;  // empty when it could not be read back before the cut
    };
    // What the program answered for before the cut.
    struct Day {
        std::vector<Answered> sales;
        std::size_t sales_in_backup = 0;   // the sales answered before the backup was
        std::vector<std::string> backups;  // the file names of backups listed or made by a command
        bool transfer = false;
        bool restore = false;
    };
    void prepare_template();
    // Runs the workload in `folder`. `faults` gets commands that failed while the disk was alive.
    Day work(const std::filesystem::path& folder, std::vector<std::string>& faults);
    void check(const std::filesystem::path& folder, const Day& day, CutOutcome& outcome);
    void check_sales(AppState& state, const std::vector<Answered>& sales, CutOutcome& outcome);
    void check_backups(AppState& state, const Day& day, CutOutcome& outcome);
    void check_transfer(AppState& state, const std::filesystem::path& folder, const Day& day, CutOutcome& outcome);

    std::filesystem::path base_;
    std::filesystem::path template_;
    std::int64_t admin_ = 0;
    std::int64_t customer_ = 0;
    std::vector<std::int64_t> variants_;
    std::uint64_t operations_ = 0;
    std::vector<std::string> uncut_faults_;
};

}  // namespace tdm::testing
