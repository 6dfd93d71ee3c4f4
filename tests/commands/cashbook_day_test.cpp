// The cash day and its manual entries: which day each role may see, the movements with their
// documents, the shifts' opening and expected cash, and entries added, replaced and voided.
#include <gtest/gtest.h>

#include <map>

#include "commands/cashbook_shop.h"

namespace tdm::testing {
namespace {

// Adds nothing to CashShop; a name of its own puts these tests in a separate gtest suite.
class CashDayView : public CashShop {};

TEST_F(CashDayView, the_date_rule_sends_cashiers_to_today_and_nobody_to_the_future) {
    EXPECT_EQ(cash_day()["businessDate"], kToday);
    EXPECT_TRUE(cash_day()["isToday"].get<bool>());
    EXPECT_FALSE(cash_day(kYesterday)["isToday"].get<bool>());
    // The order of the checks shows in the rows: 2026-13-01 also sorts after today as text but
    // answers with the format error, and the cashier's 2026-10-10 answers with the future error,
    // not with forbidden. 2026-10-9 fails for its missing zero.
    const struct {
        Role role;
        const char* date;
        const char* key;  // nullptr: answered
    } cases[] = {
        {Role::manager, kYesterday, nullptr},
        {Role::cashier, kToday, nullptr},
        {Role::cashier, kYesterday, "errors.forbidden"},
        {Role::cashier, "2026-10-10", "errors.dateInFuture"},
        {Role::admin, "2026-13-01", "errors.dateFormat"},
        {Role::admin, "2026-10-9", "errors.dateFormat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        sign_in_as(c.role);
        if (c.key) {
            EXPECT_EQ(error_key("cash_day", {{"date", c.date}}), c.key);
        } else {
            EXPECT_EQ(cash_day(c.date)["businessDate"], c.date);
        }
    }
}

TEST_F(CashDayView, movements_name_their_document_party_and_user) {
    auto ali = add_customer("Ali");
    auto sold = sale(ali, kToday, 0, 500, std::nullopt, "2026-10-09T08:00:00.000Z");
    pay(sold, "cash", 500, "2026-10-09T08:00:00.000Z");
    payment(ali, kToday, "receipt", 300, "cash", "REF-1", "", sold, "2026-10-09T08:05:00.000Z");
    // This refund has neither an invoice nor a reference, so its key in the map below is the bare
    // kind, "refunds".
    payment(ali, kToday, "refund", 400, "cash", "", "", std::nullopt, "2026-10-09T08:06:00.000Z");
    purchase(std::nullopt, kToday, 900);
    auto washer = add_staff("Bilal");
    tip_row(sold, washer, 100);
    // The fourth argument marks the tip as paid out today, so this tip gives a movement in and one
    // out, while the 100 above only comes in.
    tip_row(sold, washer, 60, kToday);
    ok("add_cash_entry", entry("opening", 1000));
    ok("add_cash_entry", entry("other_in", 40, "scrap"));

    auto day = cash_day();
    std::map<std::string, Json> by_kind;
    // Movements are looked up by kind and reference joined together, for example "other_in" +
    // "scrap". Two movements with the same kind and reference would overwrite each other, so the
    // checks below read only what holds for whichever one stays.
    for (const auto& m : day["movements"])
        by_kind[m["kind"].get<std::string>() + m["reference"].get<std::string>()] = m;
    EXPECT_EQ(by_kind.count("opening"), 0u);  // an opening is an entry, not a movement
    // The movement shows the number of the invoice the receipt was booked against, not the
    // payment's own REF-1. The reference stays valid through the later lookups because std::map
    // never moves its elements.
    const auto& receipt = by_kind["receipts" + invoice_no(sold)];
    EXPECT_EQ(receipt["party"], "Ali");
    EXPECT_EQ(receipt["amountPaisa"], 300);
    // Money leaving the drawer is negative: the refund of 400 reads -400, the purchase of 900
    // reads -900 and the paid-out tip of 60 reads -60.
    EXPECT_EQ(by_kind["refunds"]["amountPaisa"], -400);
    EXPECT_EQ(by_kind["cash_purchasesPO-1"]["party"], "BILL-7");
    EXPECT_EQ(by_kind["cash_purchasesPO-1"]["amountPaisa"], -900);
    EXPECT_TRUE(by_kind["tips_in" + invoice_no(sold)]["userName"].is_null());
    EXPECT_EQ(by_kind["tips_out" + invoice_no(sold)]["amountPaisa"], -60);
    EXPECT_FALSE(by_kind["tips_out" + invoice_no(sold)]["userName"].is_null());
    EXPECT_EQ(by_kind["other_inscrap"]["amountPaisa"], 40);
    EXPECT_EQ(day["movements"][0]["kind"], "sales");  // time order: the 08:00 sale first
    // The other_in entry is in both lists, as a movement and as an entry; the opening is in this
    // one only.
    ASSERT_EQ(day["entries"].size(), 2u);
    EXPECT_EQ(day["entries"][0]["kind"], "opening");
    EXPECT_TRUE(day["close"].is_null());
}

TEST_F(CashDayView, each_shift_opens_with_what_the_one_before_counted_and_expects_its_own_movements) {
    ok("add_cash_entry", entry("opening", 1000));
    invoice_paid(kToday, "cash", 300, "2026-10-09T08:00:00.000Z");  // before the first shift
    later("2026-10-09T09:00:00.000Z");
    ok("start_shift");
    invoice_paid(kToday, "cash", 500, "2026-10-09T10:00:00.000Z");
    later("2026-10-09T11:00:00.000Z");
    // The 1500 is the opening of 1000 plus the 500 taken at 10:00. The 300 from 08:00 came before
    // the shift started; counting it would give 1800.
    auto open = ok("cash_day")["shifts"][0];
    EXPECT_EQ(open["openingPaisa"], 1000);
    EXPECT_EQ(open["expectedPaisa"], 1500);
    EXPECT_TRUE(open["endedAt"].is_null());

    // A movement at exactly the end belongs to the next shift, which opens with the count.
    invoice_paid(kToday, "cash", 200, "2026-10-09T11:00:00.000Z");
    // The clock still stands at 11:00, so the shift ends at the very instant of the 200 sale. Its
    // expected cash stays 1500, and the count of 1450, 50 short, does not change it.
    auto ended = ok("end_shift", {{"input", {{"countedPaisa", 1450}, {"note", ""}}}})["shifts"][0];
    EXPECT_EQ(ended["expectedPaisa"], 1500);
    EXPECT_EQ(ended["countedPaisa"], 1450);
    // Started without moving the clock, so this shift begins at 11:00 too and the 200 sale falls
    // to it.
    ok("start_shift");
    later("2026-10-09T12:00:00.000Z");
    auto shifts = ok("cash_day")["shifts"];
    ASSERT_EQ(shifts.size(), 2u);
    EXPECT_EQ(shifts[0]["expectedPaisa"], 1500);  // stored at the end, later sales do not move it
    EXPECT_EQ(shifts[1]["openingPaisa"], 1450);
    // 1450 counted by the shift before plus the 200 sale at 11:00. Carrying on from the expected
    // 1500 instead would give 1700.
    EXPECT_EQ(shifts[1]["expectedPaisa"], 1650);
}

TEST_F(CashDayView, entries_are_checked_in_order_and_an_opening_replaces_the_one_before) {
    const std::string long_note(201, 'n');
    // The amount is good from 1 up to and including 10'000'000'000. Length is measured after
    // trimming: the last note is 203 characters as sent and passes with its 200, while a note of
    // spaces counts as missing for other_out.
    const struct {
        const char* kind;
        std::int64_t amount;
        std::string note;
        const char* key;  // nullptr: accepted
    } cases[] = {
        {"to_owner", 10'000'000'000, "", nullptr},
        {"to_owner", 10'000'000'001, "", "errors.paymentAmount"},
        {"from_owner", -1, "", "errors.paymentAmount"},
        {"to_owner", 0, "", "errors.paymentAmount"},
        {"from_owner", 5, long_note, "errors.tooLong"},
        {"other_out", 5, "   ", "errors.cashNote"},
        {"other_in", 5, "  " + std::string(200, 'x') + " ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.amount));
        if (c.key) {
            EXPECT_EQ(error_key("add_cash_entry", entry(c.kind, c.amount, c.note)), c.key);
        } else {
            ok("add_cash_entry", entry(c.kind, c.amount, c.note));
        }
    }
    EXPECT_EQ(text("SELECT note FROM cash_book WHERE kind = 'other_in'"), std::string(200, 'x'));

    ok("add_cash_entry", entry("opening", 700));
    // The second opening voids the 700 with the reason "replaced" instead of changing its row, so
    // one live opening remains and the old amount can still be read.
    auto day = ok("add_cash_entry", entry("opening", 900));
    EXPECT_EQ(day["summary"]["openingPaisa"], 900);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cash_book WHERE kind = 'opening' AND voided_at IS NULL"), 1);
    EXPECT_EQ(text("SELECT void_reason FROM cash_book WHERE kind = 'opening' AND amount_paisa = 700"), "replaced");
    // An opening of 0 only clears the day's opening, and is still audited.
    day = ok("add_cash_entry", entry("opening", 0));
    EXPECT_EQ(day["summary"]["openingSource"], "none");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cash_book WHERE kind = 'opening' AND voided_at IS NULL"), 0);
    // The audit carries id 0 because no new row was written for it to name; the closing dash
    // stands where a reason would be.
    EXPECT_EQ(last_audit(), "cash cash_book 0 {\"amountPaisa\":0,\"kind\":\"opening\"} -");
}

TEST_F(CashDayView, voiding_needs_a_manager_and_a_reason_and_happens_once) {
    // add_cash_entry answers with the whole day, so the new entry's id is read from its list of
    // entries.
    auto id = ok("add_cash_entry", entry("to_owner", 500))["entries"][0]["id"].get<std::int64_t>();
    sign_in_as(Role::cashier);
    EXPECT_EQ(error_code("void_cash_entry", {{"id", id}, {"reason", "mistake"}}), "forbidden");
    sign_in_as(Role::manager);
    // A reason that trims to the single letter x is refused just as a blank one would be, so being
    // non-empty is not enough.
    EXPECT_EQ(error_key("void_cash_entry", {{"id", id}, {"reason", " x "}}), "errors.reasonRequired");
    auto day = ok("void_cash_entry", {{"id", id}, {"reason", " mistake "}});
    EXPECT_TRUE(day["entries"].empty());
    // The summary keeps its to_owner line after the void, at 0, so the lookup still finds it.
    EXPECT_EQ(line(day["summary"], "to_owner")["amountPaisa"], 0);
    EXPECT_EQ(last_audit(), "void cash_book " + std::to_string(id) + " - mistake");
    // A voided entry counts as gone, so a repeat answers not_found and cannot void it a second
    // time.
    EXPECT_EQ(error_code("void_cash_entry", {{"id", id}, {"reason", "mistake"}}), "not_found");
}

}  // namespace
}  // namespace tdm::testing
