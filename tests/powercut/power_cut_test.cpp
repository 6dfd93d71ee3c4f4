// Power cuts at 120 seeded points of two days' counter work: after each, the shop's files start
// cleanly (or are refused with an error) and hold every sale that was answered as saved, every
// listed backup is sound, and a booked branch transfer has its file.
#include <gtest/gtest.h>

#include "powercut/power_cut_run.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

constexpr std::uint64_t kFirstSeed = 20261009;
// The cuts run in shards of their own, so that each stays short on a busy machine and the
// shards run side by side.
constexpr int kShards = 12;
constexpr int kCuts = 120 / kShards;

class PowerCut : public ::testing::TestWithParam<int> {};

TEST_P(PowerCut, answered_work_survives_a_cut_anywhere_in_the_day) {
    const std::uint64_t first_seed = kFirstSeed + static_cast<std::uint64_t>(GetParam()) * kCuts;
    TempDir dir;
    PowerCutShop shop(dir.path());
    ASSERT_TRUE(shop.uncut_faults().empty()) << shop.uncut_faults().front();
    ASSERT_GT(shop.operations_without_cut(), 0u);
    int answered = 0;
    int opened = 0;
    int backups = 0;
    int transfers = 0;
    for (int i = 0; i < kCuts; ++i) {
        const CutOutcome outcome = shop.cut(first_seed + i);
        for (const auto& fault : outcome.faults) {
            ADD_FAILURE() << "seed " << outcome.seed << " (cut at operation " << outcome.cut_after << "): " << fault;
        }
        answered += outcome.sales_answered;
        backups += outcome.backups_checked;
        transfers += outcome.transfers_checked;
        if (!outcome.refused) ++opened;
        if (!outcome.refused) {
            EXPECT_EQ(outcome.sales_checked, outcome.sales_answered) << "seed " << outcome.seed;
        }
    }
    // The cuts reach the sales: most of them fall after some were answered, and most files open.
    // Every opened shop lists at least the backup it started with, and some cuts fall after the
    // branch file was written. How many do moves with how many pages each sale writes before the
    // transfer, so a shard of ten asks for one.
    EXPECT_GT(answered, kCuts * 4);
    EXPECT_GT(opened, kCuts / 2);
    EXPECT_GE(backups, opened);
    EXPECT_GT(transfers, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, PowerCut, ::testing::Range(0, kShards));

}  // namespace
}  // namespace tdm::testing
