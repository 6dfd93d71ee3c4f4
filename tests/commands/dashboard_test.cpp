// The dashboard and analytics commands: which parts each user receives, the module-dependent
// counts, today's takings, and the analytics guard, cost hiding and argument handling.
#include <gtest/gtest.h>

#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

// The fixture clock stands at 2026-10-09 13:15 in the shop's zone (Asia/Karachi), a Friday.
constexpr const char* kToday = "2026-10-09";

// Commands run as whoever signed in last, so a test may call user() again to change the reader
// while the shop's rows stay as they are.
class DashboardCommands : public ReportShop {
protected:
    // A user of the role with the given flag columns set, signed in.
    std::int64_t user(Role role, const std::string& flags) {
        // The flags are pasted into the SET clause, so they are written as column assignments
        // parted by commas. An empty string skips the UPDATE, which would otherwise have nothing
        // to set, and leaves the rights that sign_in_as gave. The id returned at sign-in picks the
        // row, so the sign-in comes first.
        auto id = sign_in_as(role);
        if (!flags.empty()) exec("UPDATE user_permissions SET " + flags + " WHERE user_id = " + std::to_string(id));
        return id;
    }
    // Today: one paid cash bill with a costed line, and a credit note.
    void trade_today() {
        auto bill = invoice(kToday, {.total = 3000, .paid = 3000});
        // Quantities are in thousandths: 1000 is one unit, so this line costs 1000 and earns 2000.
        line(bill, {.product = product("Filter"), .qty = 1000, .unit = 3000, .lineTotal = 3000, .cost = 1000});
        // The drawer figure rests on this payment row, which carries the type and the time. Its
        // time comes from now_text() and the bill's date from kToday, so the two must name the
        // same shop day.
        insert("INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, created_at) "
               "VALUES (?1, ?2, (SELECT id FROM payment_types WHERE code = 'cash'), 3000, ?3)",
               uuid(), bill, now_text());
        // This bill has no line and no payment: it raises sales and the bill count but neither
        // cost nor cash. Its odd total makes the average of the two bills a fraction.
        invoice(kToday, {.total = 1001});
        credit_note(bill, kToday, 500, 0);
    }
};

// The trade is entered once, before the loop, since a second call would add a second set of bills.
// The date, the attention block and the best sellers are expected for every case; only the two
// flagged parts and the profit vary.
TEST_F(DashboardCommands, parts_follow_the_role_and_the_three_dashboard_flags) {
    trade_today();
    struct Case {
        Role role;
        std::string flags;
        bool stats;
        bool graphs;
        bool profit;
    };
    // Profit needs both the stats flag and can_add_inventory: the manager with stats alone gets
    // the block with a null profit.
    const std::vector<Case> cases = {
        // An admin holds every right whatever the stored row says.
        {Role::admin, "show_dashboard_stats = 0, show_dashboard_graphs = 0, can_add_inventory = 0", true, true, true},
        {Role::cashier, "", false, false, false},
        {Role::cashier, "show_dashboard_graphs = 1", false, true, false},
        {Role::manager, "show_dashboard_stats = 1", true, false, false},
        {Role::cashier, "show_dashboard_stats = 1, can_add_inventory = 1", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(to_text(c.role)) + " " + c.flags);
        user(c.role, c.flags);
        auto dash = ok("dashboard");
        EXPECT_EQ(dash["today"], kToday);
        EXPECT_TRUE(dash["attention"].is_object());
        EXPECT_EQ(dash["bestSellers"].size(), 1u);
        EXPECT_EQ(dash["stats"].is_null(), !c.stats);
        EXPECT_EQ(dash["graphs"].is_null(), !c.graphs);
        if (c.stats) {
            EXPECT_EQ(dash["stats"]["grossProfitPaisa"].is_null(), !c.profit);
            EXPECT_TRUE(dash["stats"].contains("grossProfitPaisa"));
        }
    }
}

TEST_F(DashboardCommands, todays_takings_come_from_the_day_summary_and_the_cash_book) {
    user(Role::admin, "");
    auto quiet = ok("dashboard")["stats"];
    EXPECT_EQ(quiet["invoices"], 0);
    EXPECT_EQ(quiet["averagePaisa"], 0);  // no bill: no division

    trade_today();
    // Yesterday's bill must stay out of all the figures below; counted in, it would make three
    // bills instead of two.
    invoice("2026-10-08", {.total = 99999});
    auto stats = ok("dashboard")["stats"];
    EXPECT_EQ(stats["salesPaisa"], 4001);
    EXPECT_EQ(stats["invoices"], 2);
    EXPECT_EQ(stats["averagePaisa"], 2000);  // 4001 / 2, truncated
    EXPECT_EQ(stats["returnsPaisa"], 500);
    // Only the cash payment counts here: the credit note's 500 does not lower it and the unpaid
    // bill does not raise it.
    EXPECT_EQ(stats["cashExpectedPaisa"], 3000);
    // Sales less returns less the cost of the one costed line: 2501.
    EXPECT_EQ(stats["grossProfitPaisa"], 4001 - 500 - 1000);
}

TEST_F(DashboardCommands, module_counts_are_null_while_their_module_is_off_and_zero_when_on_with_nothing) {
    user(Role::cashier, "");
    const std::vector<std::pair<std::string, std::string>> counts = {{"vehicles", "vehiclesDue"},
                                                                     {"job_cards", "jobsOpen"},
                                                                     {"batches_expiry", "expiring"}};
    // Null tells the reader that the module is off, zero that it is on with nothing waiting. Each
    // module stays on after its turn, so the read after the loop has all three on.
    for (const auto& [module, field] : counts) {
        set_module(module, false);
        EXPECT_TRUE(ok("dashboard")["attention"][field].is_null()) << field;
        set_module(module, true);
        EXPECT_EQ(ok("dashboard")["attention"][field], 0) << field;
    }
    auto attention = ok("dashboard")["attention"];
    for (const char* always : {"lowStock", "belowZero", "promisesDue", "remindersDue"}) {
        EXPECT_EQ(attention[always], 0) << always;
    }
}

TEST_F(DashboardCommands, dashboard_needs_a_live_session) {
    sign_out();
    EXPECT_EQ(error_code("dashboard"), "not_authenticated");
}

TEST_F(DashboardCommands, analytics_needs_its_flag_and_hides_cost_without_the_purchase_price_right) {
    auto bill = invoice("2026-03-05", {.total = 2000});
    line(bill, {.product = product("Tyre", "", std::nullopt, brand("Apex")), .lineTotal = 2000, .cost = 1200});
    const Json args = {{"filter", {{"dateFrom", "2026-03-01"}, {"dateTo", "2026-03-31"}, {"ignored", 1}}}};

    // The right to see costs does not open analytics by itself.
    user(Role::manager, "can_add_inventory = 1");
    EXPECT_EQ(error_code("analytics", args), "forbidden");

    // The opposite pair: analytics opens, sales are shown, and whatever would reveal the cost is
    // withheld.
    user(Role::cashier, "can_see_analytics = 1");
    auto hidden = ok("analytics", args);
    EXPECT_TRUE(hidden["months"][0]["grossProfitPaisa"].is_null());
    EXPECT_TRUE(hidden["brands"]["costHidden"].get<bool>());
    EXPECT_EQ(hidden["salesPaisa"], 2000);

    user(Role::admin, "");
    auto shown = ok("analytics", args);
    // 2000 sold less 1200 cost.
    EXPECT_EQ(shown["months"][0]["grossProfitPaisa"], 800);
    EXPECT_FALSE(shown["brands"]["costHidden"].get<bool>());

    // Still signed in as the admin, so these refusals come from the arguments and not from rights:
    // a missing end date, no filter at all, then an end date in the wrong format.
    EXPECT_EQ(run("analytics", {{"filter", {{"dateFrom", "2026-03-01"}}}}).outcome, commands::Outcome::refused);
    EXPECT_EQ(run("analytics").outcome, commands::Outcome::refused);
    EXPECT_EQ(error_key("analytics", {{"filter", {{"dateFrom", "2026-03-01"}, {"dateTo", "01/04/2026"}}}}),
              "errors.dateFormat");
}

}  // namespace
}  // namespace tdm::testing
