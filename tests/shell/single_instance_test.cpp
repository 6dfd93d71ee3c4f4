// One running copy per data folder: a second launch hands over to the first, and a folder held by
// another process that does not answer (a tdm-script run) refuses the launch.
#include "shell/single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using shell::DataFolderLock;
using shell::SingleInstance;

class SingleInstanceTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path data = dir.path() / "data";
    std::filesystem::path sockets = dir.path() / "state";
};

TEST_F(SingleInstanceTest, a_second_launch_asks_the_first_to_present_itself) {
    auto first = SingleInstance::acquire(data, sockets);
    ASSERT_TRUE(first.instance);
    std::atomic<int> presented{0};
    first.instance->on_present([&] { ++presented; });

    auto second = SingleInstance::acquire(data, sockets);
    EXPECT_FALSE(second.instance);
    EXPECT_TRUE(second.handed_over);
    for (int i = 0; i < 100 && presented == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(presented, 1);

    // Once the first copy has ended, the folder is free again.
    first.instance.reset();
    EXPECT_FALSE(std::filesystem::exists(sockets / "instance.sock"));
    EXPECT_TRUE(SingleInstance::acquire(data, sockets).instance);
}

TEST_F(SingleInstanceTest, a_folder_held_by_a_process_without_a_window_refuses_the_launch) {
    auto script = DataFolderLock::take(data);
    ASSERT_TRUE(script);
    EXPECT_FALSE(DataFolderLock::take(data));

    auto launch = SingleInstance::acquire(data, sockets);
    EXPECT_FALSE(launch.instance);
    EXPECT_FALSE(launch.handed_over);

    script.reset();
    EXPECT_TRUE(SingleInstance::acquire(data, sockets).instance);
}

}  // namespace
}  // namespace tdm::testing
