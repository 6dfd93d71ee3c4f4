// The desktop window's call queue: one worker, calls in the order sent, and a stop that finishes
// what the page already sent before the state can go away.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

#include "shell/call_queue.h"

namespace tdm::shell {
namespace {

TEST(CallQueue, runs_calls_one_at_a_time_on_one_worker_in_the_order_sent) {
    CallQueue queue;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::atomic<int> running{0};
    std::atomic<int> most_at_once{0};
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(queue.post([&, i] {
            most_at_once = std::max(most_at_once.load(), ++running);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            --running;
        }));
    }
    queue.stop();

    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(most_at_once, 1);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    for (auto id : threads) EXPECT_EQ(id, threads.front());
}

TEST(CallQueue, a_closed_queue_refuses_new_calls_and_still_runs_the_queued_ones) {
    CallQueue queue;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::vector<int> ran;
    ASSERT_TRUE(queue.post([gate] { gate.wait(); }));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(queue.post([&ran, i] { ran.push_back(i); }));

    queue.close();
    bool ran_after_close = false;
    EXPECT_FALSE(queue.post([&] { ran_after_close = true; }));
    release.set_value();
    queue.stop();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));

    queue.stop();  // a second stop is harmless
    EXPECT_FALSE(queue.post([&] { ran_after_close = true; }));
    EXPECT_FALSE(ran_after_close);
}

}  // namespace
}  // namespace tdm::shell
