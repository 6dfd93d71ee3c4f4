// on_main_thread: work sent from another thread runs on the thread that turns the main loop; work
// sent from that thread itself (a command the window's bridge answers at once) runs there directly
// instead of waiting for a turn of the loop that is waiting for it.
#include "shell/main_thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace tdm::shell {
namespace {

TEST(OnMainThread, runs_on_the_loop_s_thread_whoever_asks) {
    const std::thread::id loop_thread = std::this_thread::get_id();
    std::thread::id ran_on_for_worker, ran_on_for_loop;
    int from_loop = 0;
    bool done = false;

    std::thread worker([&] {
        int answer = on_main_thread([&] {
            ran_on_for_worker = std::this_thread::get_id();
            // Asked again from inside a turn of the loop.
            return on_main_thread([&] {
                ran_on_for_loop = std::this_thread::get_id();
                return 7;
            });
        });
        from_loop = answer;
        on_main_thread([&] { return done = true; });
    });
    while (!done) g_main_context_iteration(nullptr, TRUE);
    worker.join();

    EXPECT_EQ(from_loop, 7);
    EXPECT_EQ(ran_on_for_worker, loop_thread);
    EXPECT_EQ(ran_on_for_loop, loop_thread);
}

}  // namespace
}  // namespace tdm::shell
