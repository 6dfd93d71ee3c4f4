// The periodic-backup thread sleeps ten minutes between checks; ending it must not wait for that,
// or closing the program would hang until the next check.
#include <gtest/gtest.h>

#include <chrono>

#include "shell/periodic_backup.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using PeriodicBackupThread = ShopFixture;

TEST_F(PeriodicBackupThread, stops_at_once_while_it_waits_for_the_next_check) {
    auto started = std::chrono::steady_clock::now();
    { shell::PeriodicBackup periodic(*state); }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tdm::testing
