// One running copy per data folder: a second launch hands over to the first, or waits for a first
// that is closing, and a folder held by another process that does not answer (a tdm-script run)
// refuses the launch.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "shell/restart_proof.h"
#include "shell/single_instance.h"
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
    EXPECT_EQ(presented, 1) << "the first copy presents itself before it answers";

    // Once the first copy has ended, the folder is free again.
    first.instance.reset();
    EXPECT_FALSE(std::filesystem::exists(sockets / "instance.sock"));
    EXPECT_TRUE(SingleInstance::acquire(data, sockets).instance);
}

// A first copy whose window is gone is not asked to present it: the launch waits for its end and
// then owns the folder.
TEST_F(SingleInstanceTest, a_launch_while_the_first_closes_waits_for_it_and_then_owns_the_folder) {
    auto first = SingleInstance::acquire(data, sockets);
    ASSERT_TRUE(first.instance);
    std::atomic<int> presented{0};
    first.instance->on_present([&] { ++presented; });
    first.instance->announce_closing();

    auto second = SingleInstance::acquire(data, sockets);
    EXPECT_FALSE(second.instance);
    EXPECT_FALSE(second.handed_over);
    EXPECT_TRUE(second.other_closing);

    // The first copy ends only once the launch has asked it and been told to wait.
    std::atomic<int> asks{0};
    std::thread closing([&] {
        asks.wait(0);
        first.instance.reset();
    });
    auto after = SingleInstance::acquire_when_closed(data, sockets, [&] {
        ++asks;
        asks.notify_one();
    });
    closing.join();
    EXPECT_TRUE(after.instance);
    EXPECT_GE(asks, 1);
    EXPECT_EQ(presented, 0);
}

// Two launches wait for the same closing copy: the first to find the folder free opens, and the
// other is handed over to it.
TEST_F(SingleInstanceTest, of_two_launches_waiting_for_a_close_one_opens_and_the_other_hands_over) {
    auto first = SingleInstance::acquire(data, sockets);
    ASSERT_TRUE(first.instance);
    first.instance->announce_closing();
    first.instance.reset();
    auto quicker = SingleInstance::acquire(data, sockets);
    ASSERT_TRUE(quicker.instance);
    std::atomic<int> presented{0};
    quicker.instance->on_present([&] { ++presented; });

    auto slower = SingleInstance::acquire_when_closed(data, sockets, {});
    EXPECT_FALSE(slower.instance);
    EXPECT_TRUE(slower.handed_over);
    EXPECT_EQ(presented, 1);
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

// What a restart keeps across its exec (the window's and browser mode's alike) is trusted by the
// process that kept it, once, and by no other process; where no proof is given, by none.
TEST_F(SingleInstanceTest, a_restarts_handover_is_proven_to_its_own_process_once_and_to_no_other) {
    auto first = SingleInstance::acquire(data, sockets);
    ASSERT_TRUE(first.instance);
    const auto kept = first.instance->keep_across_exec();
    ASSERT_FALSE(kept.proof.empty());
    const auto option = shell::read_instance_option(shell::instance_option_value(kept));
    ASSERT_TRUE(option);
    EXPECT_EQ(option->proof, kept.proof);

    // A launcher's child (another process) that was given the same option.
    const pid_t child = fork();
    if (child == 0) _exit(shell::take_restart_proof(sockets, kept.proof) ? 1 : 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another process took the proof";

    EXPECT_TRUE(shell::take_restart_proof(sockets, kept.proof));
    EXPECT_FALSE(shell::take_restart_proof(sockets, kept.proof)) << "a proof serves once";
    ASSERT_FALSE(shell::leave_restart_proof(sockets).empty());
    EXPECT_FALSE(shell::take_restart_proof(sockets, std::string(64, 'a'))) << "a guessed token";
    EXPECT_FALSE(shell::take_restart_proof(sockets, "")) << "no proof given";
    for (int fd : {kept.lock_fd, kept.socket_fd}) ::close(fd);
}

}  // namespace
}  // namespace tdm::testing
