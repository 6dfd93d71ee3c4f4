// The window's command bridge without the web view: answers come on the thread that turns the GLib
// main loop, in the order the calls were sent, whole, as the dispatcher answers; a closed bridge
// refuses at once and still answers what was sent before.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "shell/window_bridge.h"
#include "support/shop_fixture.h"
#include "util/answer_text.h"

namespace tdm::testing {
namespace {

using namespace std::chrono_literals;

class WindowBridgeTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        bridge = std::make_unique<shell::WindowBridge>(*state);
    }
    void TearDown() override {
        bridge->close();
        bridge->queue().stop();
        turn_until(sent);  // answers still on their way are handed over before the bridge goes
        bridge.reset();
        ShopFixture::TearDown();
    }

    // Sends a call; its answer lands in answers[i], where i is the call's number in sending order.
    // Answers whether it was answered before send returned.
    bool send(const std::string& name, const Json& args = Json::object()) {
        size_t number = sent++;
        answers.resize(sent);
        sending = true;
        answered_while_sending = false;
        bridge->call(name, args, [this, number](const std::string& text) {
            if (sending) answered_while_sending = true;
            answers[number] = text;
            order.push_back(number);
        });
        sending = false;
        return answered_while_sending;
    }

    // Turns the main loop until `count` answers came; fails after 10 s.
    void turn_until(size_t count) {
        bool late = false;
        guint timer = g_timeout_add_seconds(
            10,
            [](gpointer data) -> gboolean {
                *static_cast<bool*>(data) = true;
                return G_SOURCE_REMOVE;
            },
            &late);
        while (order.size() < count && !late) g_main_context_iteration(nullptr, TRUE);
        if (!late) g_source_remove(timer);
        ASSERT_FALSE(late) << order.size() << " of " << count << " answers came";
    }

    // Holds the worker until the returned promise is kept.
    std::promise<void> hold_worker() {
        std::promise<void> release;
        std::shared_future<void> gate = release.get_future().share();
        EXPECT_TRUE(bridge->queue().post([gate] { gate.wait(); }));
        return release;
    }

    // What the dispatcher answers, as the page receives it.
    std::string expected(const std::string& name, const Json& args = Json::object()) {
        commands::Reply reply = run(name, args);
        const char* key = reply.outcome == commands::Outcome::ok      ? "ok"
                          : reply.outcome == commands::Outcome::error ? "error"
                                                                      : "refused";
        return to_answer_text(key, reply.body);
    }

    std::unique_ptr<shell::WindowBridge> bridge;
    size_t sent = 0;
    std::vector<std::string> answers;
    std::vector<size_t> order;
    bool sending = false;
    bool answered_while_sending = false;
};

TEST_F(WindowBridgeTest, answers_reach_the_page_in_the_order_sent_with_their_outcome) {
    sign_in_as(Role::admin);
    // Legend: command, arguments; each is sent once, then all again behind a held worker.
    const std::vector<std::pair<std::string, Json>> calls = {
        {"app_status", Json::object()},
        {"no_such_command", Json::object()},                                           // refused
        {"confirm_clock", Json{{"adminUserId", 999999}, {"secret", "wrong secret"}}},  // an error record
        {"list_brands", Json::object()},
    };
    for (const auto& [name, args] : calls) send(name, args);
    turn_until(sent);

    auto release = hold_worker();
    for (int round = 0; round < 5; ++round) {
        for (const auto& [name, args] : calls) EXPECT_FALSE(send(name, args)) << name;
    }
    release.set_value();
    turn_until(sent);
    ASSERT_EQ(order.size(), sent);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
    for (size_t i = 0; i < sent; ++i) {
        const auto& [name, args] = calls[i % calls.size()];
        EXPECT_EQ(answers[i], expected(name, args)) << name;
    }
    EXPECT_EQ(answers[1], R"({"refused":"Command no_such_command not found"})");
    EXPECT_EQ(answers[2].rfind(R"({"error":)", 0), 0u) << answers[2];
}

TEST_F(WindowBridgeTest, a_large_answer_arrives_whole) {
    sign_in_as(Role::admin);
    insert("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
           "INSERT INTO brands (uuid, name, created_at, updated_at) "
           "SELECT 'brand-' || i, printf('%0200d \u00e9', i), '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' "
           "FROM n");
    std::string whole = expected("list_brands");
    ASSERT_GT(whole.size(), 4'000'000u);
    EXPECT_FALSE(send("list_brands"));
    turn_until(1);
    EXPECT_EQ(answers[0], whole);
}

TEST_F(WindowBridgeTest, a_closed_bridge_refuses_at_once_and_still_answers_what_was_sent) {
    send("app_status");
    turn_until(1);
    auto release = hold_worker();
    send("app_status");
    bridge->close();
    EXPECT_TRUE(send("app_status"));
    EXPECT_EQ(answers[2], R"({"refused":"the program is closing"})");
    release.set_value();
    turn_until(3);
    EXPECT_EQ(answers[1], answers[0]);

    // Nothing left ahead of it: still refused, not run.
    EXPECT_TRUE(send("app_status"));
    EXPECT_EQ(answers[3], answers[2]);
}

}  // namespace
}  // namespace tdm::testing
