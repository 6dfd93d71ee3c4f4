// Closing and reopening a business day: the order of the checks, the counted notes (summed in
// 128 bits), what the close stores and runs first, and the closed day refusing later writes here
// and in the other subsystems until an admin reopens it.
#include <gtest/gtest.h>

#include "commands/cashbook_shop.h"

namespace tdm::testing {
namespace {

// Closes and reopens days through the commands, then checks both the reply and the stored
// `day_closes` row. A close checks the counted cash and notes, does the work that is due, and
// stores the resulting summary; a reopen marks that same row, and the next close reuses it. Tests
// that need records on a day create them before closing it, since a closed day refuses them. The
// helpers build the notes argument, read today's row and set up an expense whose copy is due.
class DayClose : public CashShop {
protected:
    // Reads today's row only. The columns are pasted into the SQL, so a caller can pass an
    // expression, such as a COALESCE that makes a NULL visible as text.
    std::string close_row(const std::string& columns) {
        return text("SELECT " + columns + " FROM day_closes WHERE business_date = ?1", std::string(kToday))
            .value_or("(none)");
    }
    static Json notes(const Json& list) { return {{"denominations", list}}; }
    // A daily recurring expense dated yesterday: its copy for today is due.
    std::int64_t daily_rent(std::int64_t amount_paisa) {
        auto parent = money_row("expenses", kYesterday, amount_paisa);
        exec("UPDATE expenses SET recurring_interval = 'daily' WHERE id = " + std::to_string(parent));
        // The id is the parent's; a copy made from it is recognised by its `parent_id` being set.
        return parent;
    }
};

TEST_F(DayClose, counted_cash_and_notes_are_checked_before_the_day) {
    // Gives the closed-day rows below a day to hit, and is the one row still counted after the
    // loop.
    close_day(kYesterday);
    // Where a row has two faults, its key shows which check comes first: bad notes on a closed day
    // answer for the notes. Other rows keep the rest valid to single out one check: 100,001 notes
    // of 100 make exactly the 10,000,100 counted, so only the number of notes can be refused. An
    // empty list adds up to 0, not 500, and is a mismatch.
    const struct {
        const char* what;
        Json input;
        const char* key;
    } cases[] = {
        {"negative count", close_input(-1), "errors.paymentAmount"},
        {"count over the limit", close_input(10'000'000'001), "errors.paymentAmount"},
        {"value not offered", close_input(700, notes(R"([{"valuePaisa": 700, "count": 1}])"_json)),
         "errors.denominations"},
        {"too many of a note", close_input(10'000'100, notes(R"([[100, 100001]])"_json)), "errors.denominations"},
        {"negative note count", close_input(0, notes(R"([[100, -1]])"_json)), "errors.denominations"},
        {"notes that do not add up", close_input(500, notes(Json::array())), "errors.denominationsMismatch"},
        {"bad notes on a closed day",
         close_input(0, {{"businessDate", kYesterday}, {"denominations", R"([[100, -1]])"_json}}),
         "errors.denominations"},
        {"closed day", close_input(0, {{"businessDate", kYesterday}}), "errors.dayClosed"},
        {"no date", close_input(0, {{"businessDate", "2026-02-30"}}), "errors.dateFormat"},
        {"tomorrow", close_input(0, {{"businessDate", "2026-10-10"}}), "errors.dateInFuture"},
        {"note of 301", close_input(0, {{"note", std::string(301, 'n')}}), "errors.tooLong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(error_key("close_day", c.input), c.key);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM day_closes"), 1);

    // A count of 100,000 is the most; the same value may come twice; both forms are read.
    auto day =
        ok("close_day", close_input(10'000'500, notes(R"([[100, 100000], {"valuePaisa": 500, "count": 1}])"_json)));
    // 100,000 x 100 + 1 x 500 = 10,000,500, the amount counted. The pair form comes back as an
    // object too, in the order given.
    EXPECT_EQ(day["close"]["denominations"],
              Json::parse(R"([{"valuePaisa":100,"count":100000},{"valuePaisa":500,"count":1}])"));
    EXPECT_EQ(close_row("denominations_json"), R"([{"valuePaisa":100,"count":100000},{"valuePaisa":500,"count":1}])");
}

TEST_F(DayClose, note_totals_that_cannot_be_stored_are_refused_not_wrapped) {
    // Makes the huge value one that is offered; otherwise it would be refused as an unknown note,
    // like the 700 above, before any sum mattered.
    set_denominations("[9223372036854775807]");
    // Two of the largest value wrap to -2 in 64 bits; refused before comparing with the count.
    EXPECT_EQ(error_key("close_day", close_input(0, notes(R"([[9223372036854775807, 2]])"_json))),
              "errors.amountTooLarge");
    // With a list that cannot be read no value counts as offered, so even 100 is refused, while a
    // close without notes still goes through.
    set_denominations("not a list");
    EXPECT_EQ(error_key("close_day", close_input(100, notes(R"([[100, 1]])"_json))), "errors.denominations");
    auto day = ok("close_day", close_input(0));
    EXPECT_EQ(close_row("COALESCE(denominations_json, 'NULL')"), "NULL");
    EXPECT_TRUE(day["close"]["denominations"].empty());
}

TEST_F(DayClose, a_close_runs_the_due_work_first_and_stores_the_summary_it_then_takes) {
    daily_rent(300);
    ok("add_cash_entry", entry("opening", 1000));
    invoice_paid(kToday, "cash", 500);
    auto day = ok("close_day", close_input(1100, {{"note", "  short by 100 "}}));
    // The copy of today's rent is made by the close and counted in what it stores.
    EXPECT_EQ(line(day["summary"], "expenses")["amountPaisa"], -300);
    const auto& close = day["close"];
    EXPECT_EQ(close["status"], "closed");
    // 1000 opening + 500 cash sale - 300 rent = 1200. Counting 1100 leaves 1100 - 1200 = -100, so
    // a shortage is negative.
    EXPECT_EQ(close["expectedPaisa"], 1200);
    EXPECT_EQ(close["countedPaisa"], 1100);
    EXPECT_EQ(close["differencePaisa"], -100);
    EXPECT_EQ(close["note"], "short by 100");
    EXPECT_FALSE(close["closedBy"].is_null());
    EXPECT_EQ(close_row("opening_cash_paisa"), "1000");
    // Compared as parsed JSON, so spacing and key order in the stored text do not matter.
    EXPECT_EQ(Json::parse(close_row("summary_json")), day["summary"]);
    // The entity id is 0 and the date inside the JSON tells the days apart. The final dash stands
    // where a reopen has its reason.
    EXPECT_EQ(last_audit(), "close day 0 {\"countedPaisa\":1100,\"date\":\"2026-10-09\",\"differencePaisa\":-100,"
                            "\"expectedPaisa\":1200} -");
    EXPECT_EQ(error_key("close_day", close_input(0)), "errors.dayClosed");
}

TEST_F(DayClose, a_failing_close_leaves_nothing_of_its_work_behind) {
    daily_rent(300);
    // The overlong note fails the close while the rent copy is due; neither that copy nor a row
    // for the day may remain.
    EXPECT_EQ(error_key("close_day", close_input(0, {{"note", std::string(301, 'n')}})), "errors.tooLong");
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses WHERE parent_id IS NOT NULL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM day_closes"), 0);
}

TEST_F(DayClose, who_may_close_which_day) {
    sign_in_as(Role::cashier);
    EXPECT_EQ(error_code("close_day", close_input(0, {{"businessDate", kYesterday}})), "forbidden");
    // The date is judged before the role here: the cashier hears that tomorrow is in the future,
    // not that the day is forbidden.
    EXPECT_EQ(error_key("close_day", close_input(0, {{"businessDate", "2026-10-10"}})), "errors.dateInFuture");
    sign_in_as(Role::manager);
    EXPECT_EQ(ok("close_day", close_input(0, {{"businessDate", kYesterday}}))["businessDate"], kYesterday);
}

TEST_F(DayClose, a_reopened_day_takes_writes_again_and_closes_onto_the_same_row) {
    ok("close_day", close_input(0));
    // Read before the reopen, so the last checks can tell a reused row from a replaced one.
    const auto first_uuid = close_row("uuid");
    sign_in_as(Role::manager);
    EXPECT_EQ(error_code("reopen_day", {{"businessDate", kToday}, {"reason", "recount"}}), "forbidden");
    sign_in_as(Role::admin);
    // Not empty, but still too short to count as a reason.
    EXPECT_EQ(error_key("reopen_day", {{"businessDate", kToday}, {"reason", "no"}}), "errors.reasonRequired");
    EXPECT_EQ(error_key("reopen_day", {{"businessDate", "2026-13-01"}, {"reason", "recount"}}), "errors.dateFormat");
    EXPECT_EQ(error_key("reopen_day", {{"businessDate", kYesterday}, {"reason", "recount"}}), "errors.dayNotClosed");

    auto day = ok("reopen_day", {{"businessDate", kToday}, {"reason", "  recount  "}});
    EXPECT_EQ(day["close"]["status"], "reopened");
    EXPECT_EQ(day["close"]["reopenReason"], "recount");
    EXPECT_EQ(last_audit(), "reopen day 0 {\"date\":\"2026-10-09\"} recount");
    // A reopened day is no longer closed, so a second reopen is refused like that of a day never
    // closed.
    EXPECT_EQ(error_key("reopen_day", {{"businessDate", kToday}, {"reason", "recount"}}), "errors.dayNotClosed");

    ok("add_cash_entry", entry("from_owner", 400));
    // The 400 from the owner is the only cash of the day, so counting 400 gives a difference of 0.
    // The reopen reason stays on the row after this close.
    day = ok("close_day", close_input(400));
    EXPECT_EQ(day["close"]["status"], "closed");
    EXPECT_EQ(day["close"]["differencePaisa"], 0);
    EXPECT_EQ(day["close"]["reopenReason"], "recount");
    EXPECT_EQ(close_row("uuid"), first_uuid);
    EXPECT_EQ(count("SELECT COUNT(*) FROM day_closes"), 1);
}

TEST_F(DayClose, a_closed_day_refuses_every_write_dated_on_it_in_every_subsystem) {
    auto ali = add_customer("Ali");
    auto washer = add_staff("Bilal");
    auto todays_invoice = invoice_paid(kToday, "cash", 500);
    auto yesterdays_invoice = invoice_paid(kYesterday, "cash", 500);
    tip_row(todays_invoice, washer, 50);
    // Made while the day is open, as are the invoices, the tip and the rent, so the writes below
    // have real rows to aim at.
    auto entry_id = ok("add_cash_entry", entry("to_owner", 100))["entries"][0]["id"].get<std::int64_t>();
    auto rent = money_row("expenses", kToday, 300);
    auto category = number("SELECT category_id FROM expenses WHERE id = ?1", rent).value_or(0);
    ok("close_day", close_input(0));

    // The null date is taken as today: saving a new expense with it is refused because today is
    // closed.
    const Json money{{"businessDate", nullptr}, {"categoryId", category}, {"amountPaisa", 100},
                     {"reference", ""},         {"description", ""},      {"recurring", "none"}};
    const struct {
        const char* command;
        Json args;
    } writes[] = {
        {"add_cash_entry", entry("to_owner", -5)},  // the day comes before the amount
        {"void_cash_entry", {{"id", entry_id}, {"reason", "mistake"}}},
        {"start_shift", Json::object()},
        {"add_tip", {{"invoiceId", todays_invoice}, {"staffId", washer}, {"amountPaisa", 10}}},
        {"pay_tips", {{"staffId", washer}}},
        {"save_money", {{"kind", "expense"}, {"id", nullptr}, {"input", money}, {"reason", ""}}},
        {"save_money", {{"kind", "expense"}, {"id", rent}, {"input", money}, {"reason", "typo fix"}}},
        {"delete_money", {{"kind", "expense"}, {"id", rent}, {"reason", "typo fix"}}},
        {"receive_payment", {{"input", payment_input(ali, 100)}}},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.command);
        EXPECT_EQ(error_key(w.command, w.args), "errors.dayClosed");
    }
    // Yesterday is still open: its invoice still takes a tip.
    EXPECT_EQ(ok("add_tip", {{"invoiceId", yesterdays_invoice}, {"staffId", washer}, {"amountPaisa", 10}}).size(), 1u);

    // The same payment and the same void now succeed, which shows that the closed day alone had
    // stopped them and that the refused void had left its entry in place.
    ok("reopen_day", {{"businessDate", kToday}, {"reason", "late receipt"}});
    ok("receive_payment", {{"input", payment_input(ali, 100)}});
    EXPECT_TRUE(ok("void_cash_entry", {{"id", entry_id}, {"reason", "mistake"}})["entries"].empty());
}

}  // namespace
}  // namespace tdm::testing
