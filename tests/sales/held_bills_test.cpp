// Parked bills: size limits, opaque payloads, and taking a bill exactly once.
#include "sales/sales_shop.h"

namespace tdm::testing {
namespace {

using HeldBills = SalesShop;

// Parking a bill answers with the whole list, oldest first, so the second call already shows both.
// The payload comes back as it was sent, even when it is not JSON.
TEST_F(HeldBills, parks_and_lists_in_order_with_the_trimmed_label) {
    ok("hold_bill", {{"label", "first"}, {"payload", "{}"}});
    auto list = ok("hold_bill", {{"label", "   table 4   "}, {"payload", "not json at all"}});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]["label"], "table 4");
    EXPECT_EQ(list[1]["payloadJson"], "not json at all");
    EXPECT_EQ(list[1]["createdAt"], kStartInstant);
    EXPECT_TRUE(list[1]["createdByName"].is_string());
    EXPECT_EQ(ok("list_held").size(), 2u);
}

// The label limit is 60 characters, counted after trimming: 64 with the outer spaces passes, 61
// letters do not. The payload may have exactly 200000 bytes.
TEST_F(HeldBills, size_limits) {
    // Legend: label, payload bytes, expected error key ("" = accepted).
    struct Case {
        std::string label;
        std::size_t payload_bytes;
        std::string key;
    };
    // Two bytes per letter tell a limit in characters from one in bytes; a byte count would refuse
    // this label.
    std::string urdu60;
    for (int i = 0; i < 60; ++i) urdu60 += "\u0627";  // 60 letters, 120 bytes
    const std::vector<Case> cases = {
        {"", 10, ""},
        {"  " + std::string(60, 'x') + "  ", 10, ""},
        {std::string(61, 'x'), 10, "errors.tooLong"},
        {urdu60, 10, ""},
        {"ok", 200'000, ""},
        {"ok", 200'001, "errors.tooLong"},
        {std::string(61, 'x'), 200'001, "errors.tooLong"},
    };
    for (const auto& c : cases) {
        Json args{{"label", c.label}, {"payload", std::string(c.payload_bytes, 'p')}};
        if (c.key.empty()) {
            ok("hold_bill", args);
        } else {
            EXPECT_EQ(error_key("hold_bill", args), c.key) << c.label.size() << " / " << c.payload_bytes;
        }
    }
    // Four of the seven cases are accepted, and the refused ones store nothing. Parking leaves no
    // audit entry.
    EXPECT_EQ(count("SELECT COUNT(*) FROM held_bills"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'held_bill'"), 0);
}

// The admin's bill is taken by a cashier. Taking removes it from the list, so a second attempt
// finds nothing.
TEST_F(HeldBills, a_bill_is_taken_once_by_anyone) {
    auto parked = ok("hold_bill", {{"label", "mine"}, {"payload", "{\"lines\":[]}"}});
    std::int64_t id = parked[0]["id"];
    sign_in_as(Role::cashier);
    auto taken = ok("take_held", {{"id", id}});
    EXPECT_EQ(taken["payloadJson"], "{\"lines\":[]}");
    EXPECT_TRUE(taken["createdByName"].is_string());
    EXPECT_EQ(ok("list_held").size(), 0u);
    EXPECT_EQ(error_code("take_held", {{"id", id}}), "not_found");
}

// Both gates that stop an invoice deletion, the closed day and the suspect clock, are set at once,
// and parking and taking still work.
TEST_F(HeldBills, work_while_the_clock_awaits_confirmation_and_on_a_closed_day) {
    close_day("2026-10-09");
    make_clock_suspect();
    auto parked = ok("hold_bill", {{"label", ""}, {"payload", "{}"}});
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(ok("take_held", {{"id", parked[0]["id"]}})["payloadJson"], "{}");
    EXPECT_EQ(ok("list_held").size(), 0u);
}

// No bill is parked here, so not_authenticated for id 1 also shows that the session is checked
// before the bill is looked up.
TEST_F(HeldBills, need_a_session) {
    sign_out();
    EXPECT_EQ(error_code("hold_bill", {{"label", ""}, {"payload", "{}"}}), "not_authenticated");
    EXPECT_EQ(error_code("list_held"), "not_authenticated");
    EXPECT_EQ(error_code("take_held", {{"id", 1}}), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
