// Shifts at the drawer (one open in the whole shop, ended with a count and a hand-over) and tips
// (recorded on invoices, listed, paid out from the drawer all at once per staff member).
#include <gtest/gtest.h>

#include "commands/cashbook_shop.h"

namespace tdm::testing {
namespace {

// The helpers wrap the fields the way each command expects them: end_shift takes them inside
// "input", add_tip takes them directly.
class ShiftsAndTips : public CashShop {
protected:
    static Json end(std::int64_t counted_paisa, const Json& changes = Json::object()) {
        Json input{{"countedPaisa", counted_paisa}, {"note", ""}};
        for (const auto& [key, value] : changes.items()) input[key] = value;
        return {{"input", input}};
    }
    static Json tip(std::int64_t invoice, std::int64_t staff, std::int64_t amount_paisa) {
        return {{"invoiceId", invoice}, {"staffId", staff}, {"amountPaisa", amount_paisa}};
    }
    // Gives -1 if the query yields no number, so a failed lookup cannot pass for the expected 0.
    std::int64_t audits(const std::string& action) {
        return number("SELECT COUNT(*) FROM audit_log WHERE action = ?1", action).value_or(-1);
    }
};

TEST_F(ShiftsAndTips, one_shift_is_open_in_the_whole_shop_and_only_its_owner_or_a_manager_ends_it) {
    auto manager = sign_in_as(Role::manager);
    EXPECT_EQ(error_key("end_shift", end(0)), "errors.noShift");
    ok("start_shift");
    // Starting a shift leaves no audit row; ending one does, as the count after the hand-over
    // shows.
    EXPECT_EQ(audits("start_shift"), 0);
    auto cashier = sign_in_as(Role::cashier);
    // The open shift belongs to the manager, yet it also blocks the cashier, because the limit is
    // one for the shop and not one per user.
    EXPECT_EQ(error_key("start_shift"), "errors.shiftOpen");
    // Whose shift it is decides before the amount does.
    EXPECT_EQ(error_code("end_shift", end(-1)), "forbidden");

    sign_in_as(Role::manager);
    // Only the manager's shift is open and these calls come from a manager, so the refusals are
    // about the values. 10'000'000'001 is one past the largest count, which is accepted further
    // down.
    const struct {
        Json input;
        const char* key;
    } refused[] = {
        {end(-1), "errors.paymentAmount"},
        {end(10'000'000'001), "errors.paymentAmount"},
        {end(0, {{"note", std::string(201, 'n')}}), "errors.tooLong"},
    };
    for (const auto& r : refused) EXPECT_EQ(error_key("end_shift", r.input), r.key) << r.input.dump();
    // The count is valid here and only the receiver is unknown. None of these refusals ends the
    // shift, otherwise the next call would find no shift to end.
    EXPECT_EQ(error_code("end_shift", end(0, {{"handedToUserId", 987654}})), "not_found");
    auto day = ok("end_shift",
                  end(10'000'000'000, {{"handedToUserId", cashier}, {"note", " " + std::string(200, 'x') + " "}}));
    // Refers into day, so it has to be read before day is assigned again for the second shift.
    const auto& shift = day["shifts"][0];
    EXPECT_EQ(shift["userId"], manager);
    EXPECT_EQ(shift["countedPaisa"], 10'000'000'000);
    EXPECT_FALSE(shift["handedTo"].is_null());
    EXPECT_EQ(shift["note"], std::string(200, 'x'));
    EXPECT_EQ(audits("end_shift"), 1);

    // The cashier takes over and ends the cashier's own shift, handing to nobody.
    sign_in_as(Role::cashier, "till2");
    ok("start_shift");
    day = ok("end_shift", end(0));
    // Index 1 is the cashier's shift; the manager's, ended earlier the same day, stays at 0.
    EXPECT_TRUE(day["shifts"][1]["handedTo"].is_null());
}

TEST_F(ShiftsAndTips, a_shift_left_open_ends_on_its_own_day_even_once_that_day_is_closed) {
    ok("start_shift");
    // An open shift does not keep the day from being closed.
    ok("close_day", close_input(0));
    later("2026-10-10T08:15:00.000Z");
    // The clock now shows the next day, but the shift left open still holds the drawer.
    EXPECT_EQ(error_key("start_shift"), "errors.shiftOpen");
    auto day = ok("end_shift", end(0));
    // The answer is the day the shift began on, not the current one, and the shift gets its end
    // although that day is closed.
    EXPECT_EQ(day["businessDate"], kToday);
    EXPECT_FALSE(day["isToday"].get<bool>());
    EXPECT_FALSE(day["shifts"][0]["endedAt"].is_null());
    // Closed today refuses a start before anything else.
    ok("close_day", close_input(0));
    EXPECT_EQ(error_key("start_shift"), "errors.dayClosed");
}

TEST_F(ShiftsAndTips, a_tip_is_checked_invoice_day_staff_then_amount) {
    auto bilal = add_staff("Bilal");
    auto gone = add_staff("Gone", false);
    auto invoice = invoice_paid(kToday, "card", 1000);
    auto deleted = invoice_paid(kToday, "cash", 1000);
    delete_row("invoices", deleted);
    auto old = invoice_paid("2026-10-01", "cash", 1000);
    // Closed after the old invoice was written, so that there is an invoice lying in a closed day.
    close_day("2026-10-01");
    // The rows pile up faults to fix the order of the checks. The first has a deleted invoice,
    // inactive staff and an amount of 0 and answers for the invoice; the third swaps in an invoice
    // from a closed day, the fourth a good one, and the answer moves on to the day and then to the
    // staff.
    const struct {
        Json args;
        const char* key;
    } cases[] = {
        {tip(deleted, gone, 0), "errors.notFound"},
        {tip(987654, bilal, 10), "errors.notFound"},
        {tip(old, gone, 0), "errors.dayClosed"},
        {tip(invoice, gone, 0), "errors.staffGone"},
        {tip(invoice, 987654, 10), "errors.staffGone"},
        {tip(invoice, bilal, 0), "errors.paymentAmount"},
        {tip(invoice, bilal, -5), "errors.paymentAmount"},
        {tip(invoice, bilal, 10'000'000'001), "errors.paymentAmount"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_key("add_tip", c.args), c.key) << c.args.dump();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tips"), 0);

    // 1 and 10'000'000'000 are the smallest and largest tips accepted; together they make the
    // 10'000'000'001 expected in the drawer below.
    ok("add_tip", tip(invoice, bilal, 1));
    auto tips = ok("add_tip", tip(invoice, bilal, 10'000'000'000));
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[1]["invoiceNo"], invoice_no(invoice));
    EXPECT_EQ(tips[1]["staff"], "Bilal");
    EXPECT_TRUE(tips[1]["paidOutDate"].is_null());
    EXPECT_EQ(last_audit(), "tip invoice " + std::to_string(invoice) +
                                " {\"amountPaisa\":10000000000,\"staffId\":" + std::to_string(bilal) + "} -");
    // The card-paid invoice's tip is cash in the drawer.
    EXPECT_EQ(line(cash_day()["summary"], "tips_in")["amountPaisa"], 10'000'000'001);
}

TEST_F(ShiftsAndTips, paying_out_takes_every_unpaid_tip_of_one_staff_member_from_todays_drawer) {
    auto adam = add_staff("adam");
    auto zed = add_staff("Zed");
    auto earlier = invoice_paid("2026-10-01", "cash", 1000);
    auto gone = invoice_paid(kYesterday, "cash", 1000);
    auto today = invoice_paid(kToday, "cash", 1000);
    tip_row(earlier, adam, 100);
    tip_row(gone, adam, 200);
    tip_row(today, adam, 300);
    tip_row(today, zed, 40);
    // Deleted only after the tip was written on it. The tip outlives its invoice: it is still
    // among the four unpaid ones and is paid out with the rest.
    delete_row("invoices", gone);
    // Inactive staff can get no new tips, but those already earned must still be paid.
    exec("UPDATE staff SET is_active = 0 WHERE id = " + std::to_string(adam));

    // Unpaid tips of all invoices, by staff name byte by byte: "Zed" before "adam".
    auto unpaid = ok("list_tips");
    ASSERT_EQ(unpaid.size(), 4u);
    EXPECT_EQ(unpaid[0]["staff"], "Zed");

    sign_in_as(Role::cashier);
    EXPECT_EQ(error_code("pay_tips", {{"staffId", adam}}), "forbidden");
    auto manager = sign_in_as(Role::manager);
    // Sets a known instant, so that the time stored on the paid tips can be compared exactly.
    later("2026-10-09T18:00:00.000Z");
    // The answer is the list of tips still unpaid after the payment, here only Zed's.
    auto left = ok("pay_tips", {{"staffId", adam}});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["staff"], "Zed");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tips WHERE paid_out_at = '2026-10-09T18:00:00.000Z' AND paid_out_date = "
                    "'2026-10-09' AND paid_out_by = " +
                    std::to_string(manager)),
              3);
    EXPECT_EQ(last_audit(), "pay_tips staff " + std::to_string(adam) + " {\"tips\":3} -");
    // 100 + 200 + 300 all leave today's drawer, although two of the tips were given on invoices of
    // earlier days.
    EXPECT_EQ(line(cash_day()["summary"], "tips_out")["amountPaisa"], -600);
    EXPECT_EQ(error_key("pay_tips", {{"staffId", adam}}), "errors.noTips");
    // A staff id that does not exist gets the same answer as someone with nothing left to be paid.
    EXPECT_EQ(error_key("pay_tips", {{"staffId", 987654}}), "errors.noTips");

    // An invoice's own list shows its paid and unpaid tips.
    auto of_today = ok("list_tips", {{"invoiceId", today}});
    // Zed's unpaid 40 comes first, then adam's 300, now marked as paid today.
    ASSERT_EQ(of_today.size(), 2u);
    EXPECT_TRUE(of_today[0]["paidOutDate"].is_null());
    EXPECT_EQ(of_today[1]["paidOutDate"], kToday);
}

}  // namespace
}  // namespace tdm::testing
