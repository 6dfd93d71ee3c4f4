// The reminder schedule and its rules: source keys, due dates per kind, the upsert that keeps
// rows and the sweep that closes what is no longer produced.
#include <gtest/gtest.h>

#include "db/connection.h"
#include "retail/retail_shop.h"
#include "services/ledger/reminders.h"

namespace tdm::testing {
namespace {

using calendar::date_text;
using calendar::leading_date;
using reminders::due_date_from_km;

// The distance is divided by the daily distance into whole days, two days are taken off, and the
// result is held at the base date. A missing or zero daily distance falls back to 50 km. The
// extreme distances check that the arithmetic neither overflows nor yields a date that cannot be
// written.
TEST(ReminderDates, due_date_from_km_comes_two_days_early_never_before_the_base) {
    auto base = *leading_date("2026-03-01");
    // Legend: km, daily km, due date.
    struct Case {
        std::int64_t km;
        std::optional<std::int64_t> daily;
        // A null pointer means that no due date is expected.
        const char* due;
    } cases[] = {
        {10000, std::nullopt, "2026-09-15"},  // 10,000 / 50 = 200 days, less 2
        {10000, 40, "2026-11-04"},            // 250 days, less 2
        {10000, 0, "2026-09-15"},             // no usable daily km
        {80, std::nullopt, "2026-03-01"},     // 1 day, less 2, held at the base
        {-500, 40, "2026-03-01"},             // already covered
        {INT64_MAX, 1, nullptr},              // beyond any writable date
        {INT64_MIN, 1, "2026-03-01"},
    };
    for (const auto& c : cases) {
        auto due = due_date_from_km(base, c.km, c.daily);
        if (!c.due) {
            EXPECT_FALSE(due) << c.km;
        } else {
            ASSERT_TRUE(due) << c.km;
            EXPECT_EQ(date_text(*due), c.due) << c.km;
        }
    }
}

// Fills the shop's tables directly, rebuilds the schedule and reads rows back by source key. A key
// joins the kind, the id it concerns and, for most kinds, the visit, invoice or debit that started
// the wait. The same source therefore finds its row again on the next rebuild, while a new visit
// gets a new row. Rows that a rebuild no longer produces are marked done and kept, so they can
// reopen later.
class ReminderSchedule : public RetailShop {
protected:
    void SetUp() override {
        RetailShop::SetUp();
        // Vehicle and tyre reminders depend on these switches, so with one off a test would see no
        // rows for a reason it did not intend.
        for (const char* module : {"vehicles", "service_due", "tyre_specs"}) set_module(module, true);
    }

    // Rebuilds the whole shop, or one customer when given, and commits. The result counts the open
    // rows of the whole shop in both cases; -1 marks a failure.
    std::int64_t rebuild(std::optional<std::int64_t> customer = std::nullopt) {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        EXPECT_TRUE(tx);
        // The instant comes from the test's clock, so updated_at moves only when a test calls
        // advance_ms.
        auto open = reminders::rebuild_reminder_schedule(*conn, customer, instant_text(clock.now()));
        EXPECT_TRUE(open) << open.error().display();
        EXPECT_TRUE(tx->commit());
        return open ? *open : -1;
    }
    // The assignments are pasted into the statement as SQL, so callers pass text such as
    // "interval_days = NULL" and quote any strings themselves.
    void rule(const std::string& kind, const std::string& assignments) {
        exec("UPDATE reminder_rules SET " + assignments + " WHERE kind = '" + kind + "'");
    }
    // "status due_date" of the row with that key, "" when there is none.
    std::string row(const std::string& key) {
        auto found = text("SELECT status || ' ' || due_date FROM reminder_schedule WHERE source_key = ?1", key);
        return found.value_or("");
    }
    std::int64_t rows() { return count("SELECT COUNT(*) FROM reminder_schedule"); }
    // Only the kind under test produces reminders.
    void only(const std::string& kind) {
        exec("UPDATE reminder_rules SET is_enabled = 0 WHERE kind <> '" + kind + "'");
        // Switching on is needed as well as switching off, because an earlier call for another
        // kind may have disabled this one.
        exec("UPDATE reminder_rules SET is_enabled = 1 WHERE kind = '" + kind + "'");
    }
};

TEST_F(ReminderSchedule, service_due_uses_the_interval_or_an_earlier_expected_visit) {
    only("service_due");
    auto asad = add_customer("Asad");
    // A visit on 2026-01-10 and the rule's interval give 2026-04-10, 90 days later.
    auto plain = add_vehicle(asad, "2026-01-10", std::nullopt, 45000);
    auto expected_first = add_vehicle(asad, "2026-01-10", "2026-02-01", std::nullopt);
    auto expected_later = add_vehicle(asad, "2026-01-10", "2026-06-01");
    // The last visit does not read as a date, so there is no base to count from and no row, even
    // though an expected visit is given.
    auto bad_visit = add_vehicle(asad, "10/01/2026", "2026-02-01");
    EXPECT_EQ(rebuild(), 3);
    auto key = [](std::int64_t v) { return "service:" + std::to_string(v) + ":2026-01-10"; };
    EXPECT_EQ(row(key(plain)), "open 2026-04-10");
    EXPECT_EQ(row(key(expected_first)), "open 2026-02-01");
    // A later expected visit does not put off the due date; the earlier of the two wins.
    EXPECT_EQ(row(key(expected_later)), "open 2026-04-10");
    EXPECT_EQ(row("service:" + std::to_string(bad_visit) + ":10/01/2026"), "");
    // The vehicle's own next-service distance is carried into the row.
    EXPECT_EQ(number("SELECT due_km FROM reminder_schedule WHERE vehicle_id = ?1", plain), 45000);

    // Without an interval only an expected visit makes a vehicle due.
    rule("service_due", "interval_days = NULL");
    // The plain vehicle drops out. The two with an expected visit stay, and the later one moves
    // from April to June under the same key.
    EXPECT_EQ(rebuild(), 2);
    // A closed row keeps the due date it last had.
    EXPECT_EQ(row(key(plain)), "done 2026-04-10");
    EXPECT_EQ(row(key(expected_later)), "open 2026-06-01");
}

TEST_F(ReminderSchedule, switching_a_module_off_closes_its_rows_and_on_again_reopens_them) {
    only("service_due");
    auto vehicle = add_vehicle(add_customer("Asad"), "2026-01-10");
    std::string key = "service:" + std::to_string(vehicle) + ":2026-01-10";
    rebuild();
    set_module("vehicles", false);
    // The vehicle is unchanged, but with the module off it produces nothing and the sweep closes
    // its row.
    EXPECT_EQ(rebuild(), 0);
    EXPECT_EQ(row(key), "done 2026-04-10");
    set_module("vehicles", true);
    EXPECT_EQ(rebuild(), 1);
    EXPECT_EQ(row(key), "open 2026-04-10");
    // Reopening used the old row, found by its key, instead of adding a second one.
    EXPECT_EQ(rows(), 1);
}

TEST_F(ReminderSchedule, a_new_visit_makes_a_new_row_and_a_dismissed_one_stays_dismissed) {
    only("dormant");
    auto asad = add_customer("Asad", "2026-01-01");
    std::string old_key = "dormant:" + std::to_string(asad) + ":2026-01-01";
    rebuild();
    // The rule's interval puts the due date 60 days after the visit: 2026-01-01 gives 2026-03-02.
    EXPECT_EQ(row(old_key), "open 2026-03-02");
    exec("UPDATE reminder_schedule SET status = 'dismissed'");
    rebuild();
    // The source still produces this key, so each rebuild meets the dismissed row again and must
    // not reopen it.
    rebuild();
    EXPECT_EQ(row(old_key), "dismissed 2026-03-02");

    insert("UPDATE customers SET last_visit_date = '2026-05-01' WHERE id = ?1", asad);
    // The new visit changes the key, so its row starts open. The count of 1 leaves out the
    // dismissed row.
    EXPECT_EQ(rebuild(), 1);
    EXPECT_EQ(row(old_key), "dismissed 2026-03-02");
    EXPECT_EQ(row("dormant:" + std::to_string(asad) + ":2026-05-01"), "open 2026-06-30");
}

TEST_F(ReminderSchedule, rebuilding_twice_changes_nothing_but_updated_at) {
    only("dormant");
    add_customer("Asad", "2026-01-01");
    rebuild();
    // The id, uuid and created_at are part of the text, so deleting a row and making it again
    // would show.
    auto before = *text("SELECT group_concat(id || uuid || status || due_date || created_at) FROM reminder_schedule");
    advance_ms(5000);
    rebuild();
    EXPECT_EQ(*text("SELECT group_concat(id || uuid || status || due_date || created_at) FROM reminder_schedule"),
              before);
    // The clock moved five seconds from 08:15:00. An unchanged row is still stamped with the
    // instant of the rebuild.
    EXPECT_EQ(*text("SELECT updated_at FROM reminder_schedule"), "2026-10-09T08:15:05.000Z");
}

TEST_F(ReminderSchedule, rotation_follows_the_latest_tyre_or_rotation_invoice) {
    only("rotation_due");
    auto asad = add_customer("Asad");
    // The last argument is the daily distance of 40 km that sets the due date below.
    auto car = add_vehicle(asad, std::nullopt, std::nullopt, std::nullopt, 40);
    auto tyre = add_product("Tyre 195/65R15", /*tyre=*/true);
    auto older = add_invoice({.customer = asad, .date = "2026-01-01", .vehicle = car, .odometer = 10000});
    add_line(older, tyre, "Tyre 195/65R15");
    auto latest = add_invoice({.customer = asad, .date = "2026-03-01", .vehicle = car, .odometer = 20000});
    // This line names no product; it counts through the word rotation in its text, whatever the
    // letter case.
    add_line(latest, std::nullopt, "Tyre ROTATION and balancing");
    // Without an odometer reading there is nothing to add the interval to, so this newest invoice
    // is passed over and the one of March stays the base.
    auto no_reading = add_invoice({.customer = asad, .date = "2026-04-01", .vehicle = car});
    add_line(no_reading, tyre, "Tyre 195/65R15");
    EXPECT_EQ(rebuild(), 1);
    std::string key = "rotation:" + std::to_string(car) + ":" + std::to_string(latest);
    // 10,000 km at 40 km a day is 250 days, less 2, counted from 2026-03-01. The key holds the
    // invoice used, so a later rotation starts a new row.
    EXPECT_EQ(row(key), "open 2026-11-04");
    // 20,000 on the odometer plus the interval of 10,000.
    EXPECT_EQ(number("SELECT due_km FROM reminder_schedule"), 30000);

    // The vehicles module is still on, so this switch alone silences rotation reminders.
    set_module("tyre_specs", false);
    EXPECT_EQ(rebuild(), 0);
}

TEST_F(ReminderSchedule, a_due_distance_that_cannot_be_stored_drops_only_that_row) {
    only("rotation_due");
    auto asad = add_customer("Asad");
    auto tyre = add_product("Tyre", /*tyre=*/true);
    auto wild = add_vehicle(asad, std::nullopt);
    // Adding the rule's interval to this reading passes the largest 64-bit integer, so no due
    // distance exists for the vehicle.
    add_line(add_invoice({.customer = asad, .vehicle = wild, .odometer = INT64_MAX - 5}), tyre, "Tyre");
    auto sane = add_vehicle(asad, std::nullopt);
    add_line(add_invoice({.customer = asad, .vehicle = sane, .odometer = 1000}), tyre, "Tyre");
    // The rebuild as a whole succeeds: one impossible reading must not cost the other vehicle its
    // reminder.
    EXPECT_EQ(rebuild(), 1);
    EXPECT_EQ(number("SELECT vehicle_id FROM reminder_schedule"), sane);
}

TEST_F(ReminderSchedule, product_due_takes_the_earlier_date_and_a_repeat_sale_closes_the_old_line) {
    only("product_due");
    auto asad = add_customer("Asad");
    auto car = add_vehicle(asad, std::nullopt, std::nullopt, std::nullopt, 100);
    auto oil = add_product("Engine oil 4L");
    auto first = add_invoice({.customer = asad, .date = "2026-03-01", .vehicle = car, .odometer = 50000});
    // 55,000 - 50,000 = 5,000 km at 100 km a day is 50 days, less 2, which comes well before the
    // date on the line.
    auto by_km = add_line(first, oil, "Engine oil 4L", "2026-12-31", 55000);  // 50 days: 2026-04-18
    auto bare = add_invoice({.customer = asad, .date = "2026-03-02"});
    auto covered = add_line(bare, oil, "Engine oil 4L", std::nullopt, 0);  // no reading: no km date
    EXPECT_EQ(rebuild(), 1);
    // The sale on 2026-03-02 is a later one of the same oil to the same customer, but it names no
    // vehicle and so does not close the car's line.
    EXPECT_EQ(row("product:" + std::to_string(by_km)), "open 2026-04-18");
    EXPECT_EQ(row("product:" + std::to_string(covered)), "");

    // Same customer, car and product on the same date as the first sale: the one entered later
    // counts as the repeat.
    auto again = add_invoice({.customer = asad, .date = "2026-03-01", .vehicle = car, .odometer = 50010});
    auto later_line = add_line(again, oil, "Engine oil 4L", "2026-05-01");
    rebuild();
    EXPECT_EQ(row("product:" + std::to_string(by_km)), "done 2026-04-18");
    // The line has a date and no distance, so the date is used as it stands.
    EXPECT_EQ(row("product:" + std::to_string(later_line)), "open 2026-05-01");
}

TEST_F(ReminderSchedule, a_distance_already_covered_is_due_on_the_invoice_date) {
    only("product_due");
    auto asad = add_customer("Asad");
    auto oil = add_product("Gear oil");
    auto sale = add_invoice({.customer = asad, .date = "2026-03-01", .odometer = 50000});
    // Due at 49,000 with 50,000 already driven gives -1,000 km, and the due date is held at the
    // invoice date instead of falling before it.
    auto line = add_line(sale, oil, "Gear oil", std::nullopt, 49000);
    rebuild();
    EXPECT_EQ(row("product:" + std::to_string(line)), "open 2026-03-01");
}

TEST_F(ReminderSchedule, credit_due_needs_more_than_the_threshold_or_a_promise) {
    only("credit_due");
    // The customer's stored balance and the invoice's credit are given the same amount, so the
    // statement agrees with the balance.
    auto at_threshold = add_customer("At threshold", std::nullopt, 50000);
    add_invoice({.customer = at_threshold, .date = "2026-03-01", .credit_paisa = 50000});
    auto above = add_customer("Above", std::nullopt, 50001);
    add_invoice({.customer = above, .date = "2026-03-01", .credit_paisa = 50001});
    auto promised = add_customer("Promised", std::nullopt, 100);
    add_invoice({.customer = promised, .date = "2026-03-01", .credit_paisa = 100, .promised = "2026-03-10"});
    EXPECT_EQ(rebuild(), 2);
    auto key = [](std::int64_t c) { return "credit:" + std::to_string(c) + ":2026-03-01"; };
    // Exactly 50,000 is not enough; one paisa more is.
    EXPECT_EQ(row(key(at_threshold)), "");
    // Fifteen days after the unpaid debit of 2026-03-01.
    EXPECT_EQ(row(key(above)), "open 2026-03-16");
    // A balance of 100 is far below the threshold, yet the promise makes it due, on the promised
    // date itself.
    EXPECT_EQ(row(key(promised)), "open 2026-03-10");
    EXPECT_EQ(number("SELECT amount_paisa FROM reminder_schedule WHERE customer_id = ?1", above), 50001);
}

TEST_F(ReminderSchedule, credits_settle_the_oldest_debits_first) {
    only("credit_due");
    // With a threshold of 1 the size of the balance plays no part, and only the choice of the
    // debit is tested.
    rule("credit_due", "threshold_paisa = 1");
    // Legend: receipt paisa (none when 0), date part of the key.
    std::pair<std::int64_t, const char*> cases[] = {{150, "2026-03-05"}, {100, "2026-03-05"}, {0, "2026-03-01"}};
    // 150 settles the first debit of 100 and part of the second, so the second is the oldest
    // unpaid. 100 settles the first exactly, with the same answer. Nothing paid leaves the first.
    for (const auto& [receipt, oldest] : cases) {
        auto owner = add_customer("Owner " + std::to_string(receipt), std::nullopt, 300 - receipt);
        add_invoice({.customer = owner, .date = "2026-03-01", .credit_paisa = 100});
        add_invoice({.customer = owner, .date = "2026-03-05", .credit_paisa = 200});
        if (receipt > 0) {
            // The receipt is dated before both debits and still pays them off: credits are pooled
            // regardless of date.
            insert("INSERT INTO customer_payments (uuid, customer_id, business_date, amount_paisa, created_at, "
                   "updated_at) VALUES (?1, ?2, '2026-02-01', ?3, ?4, ?4)",
                   uuid(), owner, receipt, std::string(kStartInstant));
        }
        rebuild(owner);
        EXPECT_EQ(number("SELECT COUNT(*) FROM reminder_schedule WHERE source_key = ?1",
                         "credit:" + std::to_string(owner) + ":" + oldest),
                  1)
            << receipt;
    }
}

TEST_F(ReminderSchedule, a_rebuild_for_one_customer_leaves_the_others_alone) {
    only("dormant");
    auto asad = add_customer("Asad", "2026-01-01");
    auto bilal = add_customer("Bilal", "2026-01-01");
    rebuild();
    // Both visits move, so both old rows are out of date, but only the customer rebuilt below gets
    // a new row.
    insert("UPDATE customers SET last_visit_date = '2026-02-01' WHERE id IN (?1, ?2)", asad, bilal);
    EXPECT_EQ(rebuild(asad), 2);  // counts every open row of the shop
    EXPECT_EQ(row("dormant:" + std::to_string(asad) + ":2026-01-01"), "done 2026-03-02");
    // Bilal's old row stays open. A sweep that reached past the chosen customer would have closed
    // it.
    EXPECT_EQ(row("dormant:" + std::to_string(bilal) + ":2026-01-01"), "open 2026-03-02");
    EXPECT_EQ(row("dormant:" + std::to_string(bilal) + ":2026-02-01"), "");
}

// The whole-shop rebuild reads every statement at once; a rebuild for one customer reads that
// customer's statement in statement order. On a shop with every kind of statement line, deleted
// rows, lines of one date entered out of order and a date that does not read, both must produce
// the same credit reminders.
TEST_F(ReminderSchedule, the_whole_shop_finds_the_same_oldest_unpaid_debits_as_each_statement) {
    only("credit_due");
    rule("credit_due", "threshold_paisa = 1");
    // The fixed seed brings a failing shop back on the next run of the same build.
    std::uint64_t seed = 12345;
    auto next = [&seed](std::uint64_t below) {
        // A linear congruential step; the unsigned product is meant to wrap, which the language
        // defines.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat quickly, so the higher ones are used. The result
        // runs from 0 to below - 1.
        return static_cast<std::int64_t>((seed >> 33) % below);
    };
    const char* dates[] = {"2026-01-05", "2026-01-05", "2026-01-20", "2026-02-10",
                           "2026-02-25", "2026-03-01", "2026-03-15", "01/02/2026"};
    // One draw in nine opens the whole list, including the last entry that does not read as a
    // date; the others use the first seven. The repeated 2026-01-05 makes lines of equal date
    // likely.
    auto date = [&] { return std::string(dates[next(next(9) == 0 ? 8 : 7)]); };
    // Drawn apart from the business date, so lines can be created in another order than their
    // dates or ids suggest.
    auto created = [&] { return "2026-0" + std::to_string(1 + next(9)) + "-01T10:00:00.000Z"; };
    // Marks about one row in eight as deleted; both kinds of rebuild have to leave such rows out.
    auto maybe_delete = [&](const char* table, std::int64_t id) {
        if (next(8) == 0) insert(std::string("UPDATE ") + table + " SET deleted_at = ?2 WHERE id = ?1", id, now_text());
    };
    const std::int64_t store_credit = number("SELECT id FROM payment_types WHERE code = 'store_credit'");
    std::vector<std::int64_t> customers;
    for (int i = 1; i <= 40; ++i) {
        // Debtors 9, 18, 27 and 36 get a stored balance of 0, the others 1,000 paisa times i.
        auto customer = add_customer("Debtor " + std::to_string(i), std::nullopt, i % 9 == 0 ? 0 : 1000 * i);
        customers.push_back(customer);
        // The last debtor is deleted but keeps his lines, so each way of rebuilding must skip the
        // customer himself.
        if (i == 40) insert("UPDATE customers SET deleted_at = ?2 WHERE id = ?1", customer, now_text());
        // Between two and nine lines for each debtor.
        for (int line = next(8) + 2; line > 0; --line) {
            // 50 to 1,000 paisa in steps of 50, so equal amounts and exact settlements can occur.
            const std::int64_t amount = 50 * (next(20) + 1);
            // 0, 1 and 2 have their own case; 3 and 4 both fall to the default, so returns come up
            // twice as often.
            switch (next(5)) {
                case 0: {
                    std::optional<std::string> promised;
                    // Some invoices carry a promise, on the 15th of a month from February to
                    // August.
                    if (next(5) == 0) promised = "2026-0" + std::to_string(2 + next(7)) + "-15";
                    auto invoice = add_invoice({.customer = customer,
                                                .date = date(),
                                                .credit_paisa = next(3) == 0 ? 0 : amount,
                                                .promised = promised});
                    // Replaces the instant given at creation, so that the order of entry no longer
                    // follows the ids.
                    insert("UPDATE invoices SET created_at = ?2 WHERE id = ?1", invoice, created());
                    if (next(4) == 0) {
                        // Gives some invoices a store credit payment, a statement line that hangs
                        // on the invoice and not on customer_payments.
                        insert("INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, "
                               "created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
                               uuid(), invoice, store_credit, 100 * (next(5) + 1), now_text());
                    }
                    maybe_delete("invoices", invoice);
                    break;
                }
                case 1: {
                    // Receipts and refunds stay positive here, and their kind alone gives the
                    // direction; an adjustment may carry either sign.
                    const char* kinds[] = {"receipt", "refund", "adjustment"};
                    const char* kind = kinds[next(3)];
                    auto payment =
                        insert("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, "
                               "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
                               uuid(), customer, date(), std::string(kind),
                               std::string(kind) == "adjustment" && next(2) == 0 ? -amount : amount, created());
                    maybe_delete("customer_payments", payment);
                    break;
                }
                case 2: {
                    // An opening balance may also be negative, so it can stand on either side of
                    // the statement.
                    auto opening =
                        insert("INSERT INTO customer_opening_balances (uuid, customer_id, amount_paisa, as_of_date, "
                               "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
                               uuid(), customer, next(3) == 0 ? -amount : amount, date(), created());
                    maybe_delete("customer_opening_balances", opening);
                    break;
                }
                default: {
                    // A return needs an invoice to refer to, so a plain one without credit is made
                    // first. The refund method is drawn because the list covers more ways than
                    // those that touch the account.
                    const char* methods[] = {"cash", "account", "store_credit", "exchange"};
                    auto sold = add_invoice({.customer = customer, .date = "2026-01-01"});
                    auto returned =
                        insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, customer_id, business_date, "
                               "refund_method, total_paisa, created_at, updated_at) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)",
                               uuid(), "CN-" + std::to_string(sold), sold, sold, customer, date(),
                               std::string(methods[next(4)]), amount, created());
                    // About half of the returns also settle an exchange, with a difference of
                    // either sign and a date of its own.
                    if (next(2) == 0) {
                        insert("INSERT INTO exchanges (uuid, original_invoice_id, return_id, difference_paisa, "
                               "settlement, business_date, created_at, updated_at) "
                               "VALUES (?1, ?2, ?3, ?4, 'store_credit', ?5, ?6, ?6)",
                               uuid(), sold, returned, next(2) == 0 ? -amount : amount, date(), created());
                    }
                    maybe_delete("returns", returned);
                    break;
                }
            }
        }
    }
    // Writes the schedule as one text in key order, so two states compare with a single check. In
    // SQL a NULL amount would turn its whole row to NULL and drop it; credit reminders, the only
    // kind here, store an amount.
    auto schedule = [&] {
        return text("SELECT group_concat(row, ' | ') FROM (SELECT source_key || ' ' || status || ' ' || due_date || "
                    "' ' || amount_paisa AS row FROM reminder_schedule ORDER BY source_key)")
            .value_or("");
    };
    const std::int64_t open = rebuild();
    const std::string whole_shop = schedule();
    // Some debtors are paid up to their oldest debit or left with a date that does not read.
    EXPECT_GT(open, 10);
    // There are forty debtors, so some must have produced no reminder.
    EXPECT_LT(open, 35);
    // The schedule already holds the whole-shop result, so any customer whose statement gives
    // another answer would change a row, close one or add one.
    for (auto customer : customers) rebuild(customer);
    EXPECT_EQ(schedule(), whole_shop);
    // No row was closed or added on the way: the table holds exactly the rows first opened.
    EXPECT_EQ(rows(), open);
}

// Rows a rebuild must find by their key although they are not among the open rows of the
// customer rebuilt: a vehicle that changed hands keeps the row filed under its first owner, and a
// key whose text needs escaping must still match its row.
TEST_F(ReminderSchedule, rows_are_found_by_key_whoever_they_are_filed_under_and_whatever_the_key_holds) {
    only("service_due");
    auto asad = add_customer("Asad");
    auto bilal = add_customer("Bilal");
    auto car = add_vehicle(asad, "2026-01-10");
    // The key holds the vehicle and its visit, not the owner, so it stays the same when the car is
    // sold.
    EXPECT_EQ(rebuild(asad), 1);
    insert("UPDATE vehicles SET customer_id = ?2 WHERE id = ?1", car, bilal);
    // Bilal has no rows of his own yet. Looking only among his would miss the existing row and try
    // to make a second with the same key.
    EXPECT_EQ(rebuild(bilal), 1);
    EXPECT_EQ(rows(), 1);
    // The row is kept as filed; the rebuild does not move it to the new owner.
    EXPECT_EQ(number("SELECT customer_id FROM reminder_schedule"), asad);

    only("dormant");
    // Quotes, a backslash, control characters and digits outside ASCII follow a readable date. In
    // "\x01tab" the escape ends at the t because that is no hex digit; a letter from a to f there
    // would be taken into it.
    const std::string odd_visits[] = {"2026-01-01 \"quoted\" \\ back", std::string("2026-01-01\t\x01tab"),
                                      "2026-01-01 \u06F2\u06F0"};
    for (const auto& visit : odd_visits) {
        auto customer = add_customer("Odd", visit);
        // The key takes the visit text whole, while the due date comes only from the date at its
        // start.
        const std::string key = "dormant:" + std::to_string(customer) + ":" + visit;
        rebuild();
        EXPECT_EQ(row(key), "open 2026-03-02") << visit;
        // Switching the rule off makes the sweep find the row by its key too, not just the upsert.
        rule("dormant", "is_enabled = 0");
        rebuild();
        EXPECT_EQ(row(key), "done 2026-03-02") << visit;
        rule("dormant", "is_enabled = 1");
        rebuild();
        EXPECT_EQ(row(key), "open 2026-03-02") << visit;
    }
    // One row for the vehicle and one for each of the three odd visits: none was duplicated when
    // it reopened.
    EXPECT_EQ(rows(), 4);
}

TEST_F(ReminderSchedule, a_dismissed_row_follows_its_source_and_stays_dismissed) {
    only("credit_due");
    auto asad = add_customer("Asad", std::nullopt, 60000);
    add_invoice({.customer = asad, .date = "2026-03-01", .credit_paisa = 60000});
    rebuild();
    exec("UPDATE reminder_schedule SET status = 'dismissed'");
    insert("UPDATE customers SET balance_paisa = 70000 WHERE id = ?1", asad);
    // The oldest unpaid debit is still that of 2026-03-01, so the key is unchanged and the same
    // row is met.
    add_invoice({.customer = asad, .date = "2026-03-02", .credit_paisa = 10000});
    advance_ms(1000);
    // Nothing is open, because the only row is dismissed.
    EXPECT_EQ(rebuild(), 0);
    // The amount and the instant follow the source although the status does not change.
    EXPECT_EQ(*text("SELECT status || ' ' || amount_paisa || ' ' || updated_at FROM reminder_schedule"),
              "dismissed 70000 2026-10-09T08:15:01.000Z");
}

// The start-up catch-up plans the whole-shop rebuild under a read snapshot and writes it in short
// transactions. After each change of the table (made cumulatively, on a shop with every kind of
// reminder), the plan written in pieces of one row, of a few rows or all at once (in turn) must
// leave every column of every row as the rebuild in one transaction at the same instant leaves it.
TEST_F(ReminderSchedule, a_rebuild_planned_then_written_in_pieces_leaves_the_schedule_of_one_rebuild) {
    // A threshold of 1 lets both small balances below produce a credit reminder.
    rule("credit_due", "is_enabled = 1, threshold_paisa = 1");
    rule("product_due", "is_enabled = 1");
    rule("rotation_due", "is_enabled = 1, interval_km = 5000");
    auto asad = add_customer("Asad", "2026-01-01", 5000);
    auto bilal = add_customer("Bilal", "2026-02-01");
    auto chand = add_customer("Chand", "2026-02-15", 900);
    add_invoice({.customer = asad, .date = "2026-03-01", .credit_paisa = 5000});
    add_invoice({.customer = chand, .date = "2026-03-02", .credit_paisa = 900, .promised = "2026-04-01"});
    auto car = add_vehicle(asad, "2026-01-10", std::nullopt, 45000, 40);
    auto van = add_vehicle(bilal, "2026-02-10", "2026-03-01");
    auto tyre = add_product("Tyre", /*tyre=*/true);
    auto oil = add_product("Engine oil");
    auto fitted = add_invoice({.customer = asad, .date = "2026-03-03", .vehicle = car, .odometer = 20000});
    add_line(fitted, tyre, "Tyre");
    add_line(fitted, oil, "Engine oil", "2026-06-01", 25000);
    // Gives the changes a filled schedule to work on, so they can close and rewrite rows as well
    // as make them.
    rebuild();

    // Legend: what changes, the statements that change it.
    struct Change {
        const char* what;
        // Run and committed in this order; each change builds on those before it.
        std::vector<std::string> sql;
    } changes[] = {
        {"nothing: every row only touched", {}},
        {"a new visit: a new row, the old one closed",
         {"UPDATE customers SET last_visit_date = '2026-04-01' WHERE id = " + std::to_string(asad)}},
        {"a vehicle changes hands",
         {"UPDATE vehicles SET customer_id = " + std::to_string(chand) + " WHERE id = " + std::to_string(van)}},
        {"a balance paid down, another grown",
         {"UPDATE customers SET balance_paisa = 0 WHERE id = " + std::to_string(asad),
          "UPDATE customers SET balance_paisa = 1900 WHERE id = " + std::to_string(chand)}},
        {"a row dismissed and its source moved",
         {"UPDATE reminder_schedule SET status = 'dismissed' WHERE kind = 'service_due' AND vehicle_id = " +
              std::to_string(car),
          "UPDATE vehicles SET expected_visit_date = '2026-02-20' WHERE id = " + std::to_string(car)}},
        {"a rule switched off: its rows closed", {"UPDATE reminder_rules SET is_enabled = 0 WHERE kind = 'dormant'"}},
        {"and on again: its rows reopened", {"UPDATE reminder_rules SET is_enabled = 1 WHERE kind = 'dormant'"}},
        {"a customer deleted", {"UPDATE customers SET deleted_at = '2026-10-01' WHERE id = " + std::to_string(bilal)}},
        {"a vehicles module switched off", {"UPDATE business_modules SET enabled = 0 WHERE module = 'vehicles'"}},
    };
    // Every column but the uuid of a new row, which is drawn afresh each time.
    auto schedule = [](db::Db& conn) {
        // quote() writes NULL as text, so an empty column cannot blank out its whole row. The id
        // is included, which means new rows must be inserted in the same order by both ways of
        // writing.
        auto rows = conn.query_text(
            "SELECT group_concat(row, ' | ') FROM (SELECT quote(id) || quote(kind) || quote(customer_id) || "
            "quote(vehicle_id) || quote(invoice_item_id) || quote(product_id) || quote(due_date) || quote(due_km) || "
            "quote(amount_paisa) || quote(status) || quote(source_key) || quote(created_at) || quote(updated_at) "
            "AS row FROM reminder_schedule ORDER BY id)");
        EXPECT_TRUE(rows);
        // Two levels are opened here: the result of the query, then the optional text, which is
        // absent for an empty table.
        return rows && *rows ? **rows : "";
    };
    // The sizes rotate over the nine changes, so each is used three times: 1 for the first, 3 for
    // the second, 1000 for the third, then again.
    const std::size_t piece_rows[] = {1, 3, 1000};
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        const auto& change = changes[i];
        const std::size_t rows = piece_rows[i % std::size(piece_rows)];
        for (const auto& sql : change.sql) exec(sql);
        // A new instant for each round, so a row left unwritten in this round shows by its old
        // updated_at.
        advance_ms(1000);
        {
            // The connection stays locked for the whole round, and the clock stands still, so both
            // ways get the same instant.
            auto conn = state->lock_db();
            std::string whole;
            {
                // Rolled back when dropped: the pieces start from the same schedule.
                auto tx = db::WriteTx::begin(*conn);
                ASSERT_TRUE(tx);
                ASSERT_TRUE(reminders::rebuild_reminder_schedule(*conn, std::nullopt, now_text()));
                // Read inside the transaction, before the rollback takes the rebuilt rows away.
                whole = schedule(*conn);
            }
            // The snapshot lives only inside the lambda. It has to end before the first write
            // transaction begins on the same connection, so the plan must hold what it needs for
            // writing.
            auto plan = [&] {
                auto snapshot = db::ReadTx::begin(*conn);
                EXPECT_TRUE(snapshot);
                return reminders::SchedulePlan::make(*conn, now_text());
            }();
            ASSERT_TRUE(plan) << plan.error().display();
            for (int pieces = 1; !plan->finished(); ++pieces) {
                // A plan that never reports itself finished would loop forever; this ends the test
                // instead.
                ASSERT_LT(pieces, 1000) << change.what;
                auto tx = db::WriteTx::begin(*conn);
                ASSERT_TRUE(tx);
                // Writes at most the given number of rows, and each piece is committed by itself,
                // as the schedule must hold up between pieces.
                ASSERT_TRUE(plan->write_piece(*conn, rows));
                ASSERT_TRUE(tx->commit());
            }
            // The last commit has been made, so this compares the stored table with the text of
            // the rolled-back rebuild.
            EXPECT_EQ(schedule(*conn), whole) << change.what << ", " << rows << " rows a piece";
        }
    }
    // The table went through every kind of write: rows made, closed, reopened and rewritten.
    EXPECT_GT(count("SELECT COUNT(*) FROM reminder_schedule WHERE status = 'done'"), 3);
    // More than four means that every one of the five kinds took part.
    EXPECT_GT(count("SELECT COUNT(DISTINCT kind) FROM reminder_schedule"), 4);
}

// Works through the commands that list and save the rules. Tests start from one complete,
// acceptable rule and change a single member, so a refusal can be laid to that member. A save also
// rebuilds the schedule, which is why the last test looks at reminder rows.
class ReminderRules : public RetailShop {
protected:
    // The members that may be empty are sent as null, so a test sets only the one it is about.
    static Json rule(const std::string& kind) {
        return {{"kind", kind},          {"isEnabled", true},         {"daysBefore", 2},      {"intervalDays", nullptr},
                {"intervalKm", nullptr}, {"thresholdPaisa", nullptr}, {"minAgeDays", nullptr}};
    }
    // Takes the rule by value, so the caller's own copy stays unchanged.
    static Json with(Json r, const std::string& key, Json value) {
        r[key] = std::move(value);
        return r;
    }
};

TEST_F(ReminderRules, a_new_shop_has_the_five_seeded_rules_in_kind_order) {
    // A cashier may read the rules; saving one is refused at the end of the test.
    sign_in_as(Role::cashier);
    auto rules = ok("reminder_rules");
    ASSERT_EQ(rules.size(), 5u);
    std::vector<std::string> kinds;
    for (const auto& r : rules) kinds.push_back(r["kind"]);
    // Alphabetical order, on which other checks rely when they pick a rule by its index.
    EXPECT_EQ(kinds, (std::vector<std::string>{"credit_due", "dormant", "product_due", "rotation_due", "service_due"}));
    EXPECT_EQ(rules[0], Json({{"kind", "credit_due"},
                              {"isEnabled", true},
                              {"daysBefore", 0},
                              {"intervalDays", nullptr},
                              {"intervalKm", nullptr},
                              {"thresholdPaisa", 50000},
                              {"minAgeDays", 15}}));
    EXPECT_EQ(error_code("save_reminder_rule", {{"rule", rule("dormant")}}), "forbidden");
}

TEST_F(ReminderRules, bounds_of_each_setting) {
    sign_in_as(Role::admin);
    // Legend: member, value, accepted.
    struct Case {
        const char* key;
        Json value;
        bool accepted;
    } cases[] = {
        {"daysBefore", 0, true},       {"daysBefore", 60, true},
        {"daysBefore", 61, false},     {"daysBefore", -1, false},
        {"intervalDays", 1, true},     {"intervalDays", 3650, true},
        {"intervalDays", 0, false},    {"intervalDays", 3651, false},
        {"intervalKm", 100000, true},  {"intervalKm", 0, false},
        {"intervalKm", 100001, false}, {"thresholdPaisa", 10000000000, true},
        {"thresholdPaisa", 0, false},  {"thresholdPaisa", 10000000001, false},
        {"minAgeDays", 3650, true},    {"minAgeDays", 0, false},
        {"minAgeDays", 3651, false},   {"kind", "Dormant", false},
        {"kind", "birthday", false},
    };
    // Each case sends the full rule, so a value accepted in one case does not linger into the
    // next.
    for (const auto& c : cases) {
        // run returns the reply whether the save succeeded or not, so accepted and refused cases
        // share one check.
        auto reply = run("save_reminder_rule", {{"rule", with(rule("dormant"), c.key, c.value)}});
        EXPECT_EQ(reply.outcome == commands::Outcome::ok, c.accepted) << c.key << " " << c.value << reply.body.dump();
        if (!c.accepted) {
            // The empty default covers a reply without a message key, which then fails the
            // comparison instead of throwing.
            EXPECT_EQ(reply.body.value("messageKey", ""), "errors.reminderRule") << c.key;
        }
    }
}

TEST_F(ReminderRules, saving_stores_nulls_rebuilds_and_audits) {
    sign_in_as(Role::admin);
    auto asad = add_customer("Asad", "2026-01-01");
    ok("save_reminder_rule", {{"rule", with(rule("dormant"), "intervalDays", 30)}});
    std::string key = "dormant:" + std::to_string(asad) + ":2026-01-01";
    // 30 days after 2026-01-01. The daysBefore of 2 does not shift the stored due date.
    EXPECT_EQ(*text("SELECT status || ' ' || due_date FROM reminder_schedule WHERE source_key = ?1", key),
              "open 2026-01-31");

    // Without its interval the dormant rule produces nothing: the row closes in the same save.
    auto rules = ok("save_reminder_rule", {{"rule", rule("dormant")}});
    // Index 1 is the dormant rule, second in the order of kinds. The null sent has replaced the 30
    // saved before.
    EXPECT_EQ(rules[1]["intervalDays"], nullptr);
    EXPECT_EQ(rules[1]["daysBefore"], 2);
    EXPECT_EQ(*text("SELECT status FROM reminder_schedule WHERE source_key = ?1", key), "done");
    EXPECT_EQ(*text("SELECT updated_at FROM reminder_rules WHERE kind = 'dormant'"), kStartInstant);

    // Saving the stored values again still audits.
    ok("save_reminder_rule", {{"rule", rule("dormant")}});
    // One entry for each of the three saves. A rule is known by its kind, so the entity id is 0,
    // and the state before the save is not recorded.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'update' AND entity = 'reminder_rule' "
                    "AND entity_id = '0' AND before_json IS NULL"),
              3);
    // Both texts are parsed into sorted form, so the order of the members makes no difference.
    EXPECT_EQ(SortedJson::parse(*text("SELECT after_json FROM audit_log ORDER BY id DESC LIMIT 1")),
              SortedJson::parse(rule("dormant").dump()));
}

}  // namespace
}  // namespace tdm::testing
