// The idle watcher sleeps between checks; ending it must not wait for the next one, or closing
// the program would hang until then.
#include <gtest/gtest.h>

#include <chrono>

#include "shell/idle_watcher.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using IdleWatcherThread = ShopFixture;

TEST_F(IdleWatcherThread, stops_at_once_while_it_waits_for_the_next_check) {
    auto started = std::chrono::steady_clock::now();
    { shell::IdleWatcher watcher(*state); }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tdm::testing
