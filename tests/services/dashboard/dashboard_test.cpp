// The dashboard's figures read for a given business day: the 30-day series, the week's best
// sellers and the attention counts, each at its boundaries.
#include <gtest/gtest.h>

#include "services/dashboard/dashboard.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

// Fills a test shop with rows and checks the dashboard that dashboard::read_dashboard builds from
// them. The business day is passed in as text, so windows and horizons are tested against fixed
// dates and not the clock. Helpers insert bare product, variant, warehouse and stock rows by SQL,
// giving a test exact control of quantities, flags and missing rows. A test writes its rows first
// and then calls read, which takes the connection for that one call and turns an error into a test
// failure with an empty dashboard.
class DashboardRead : public ReportShop {
protected:
    dashboard::Dashboard read(const std::string& today, dashboard::DashboardRights rights = {true, true, true}) {
        auto conn = state->lock_db();
        auto r = dashboard::read_dashboard(*conn, today, rights);
        EXPECT_TRUE(r) << r.error().display();
        return r ? *r : dashboard::Dashboard{};
    }
    std::int64_t variant(std::int64_t product_id) {
        return insert("INSERT INTO product_variants (uuid, product_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)",
                      uuid(), product_id, now_text());
    }
    // Kind and active flag are parameters so that a test can make products that the stock counts
    // must pass over.
    std::int64_t stock_product(std::int64_t reorder_point, const std::string& kind = "stock", bool active = true) {
        return insert("INSERT INTO products (uuid, kind, name, reorder_point_milli, is_active, created_at, updated_at) "
                      "VALUES (?1, ?2, 'Item', ?3, ?4, ?5, ?5)",
                      uuid(), kind, reorder_point, active, now_text());
    }
    std::int64_t warehouse(const std::string& name) {
        return insert("INSERT INTO warehouses (uuid, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)", uuid(),
                      name, now_text());
    }
    // Without a batch the row's batch_id is null. Damaged units go in a column of their own and
    // are not taken off qty here.
    void stock(std::int64_t variant_id, std::int64_t warehouse_id, std::int64_t qty, std::int64_t damaged = 0,
               std::optional<std::int64_t> batch = std::nullopt) {
        insert("INSERT INTO stock_levels (variant_id, warehouse_id, batch_id, qty_milli, damaged_milli, updated_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
               variant_id, warehouse_id, batch, qty, damaged, now_text());
    }
    // Takes the lowest id, so it relies on the shop having a warehouse before a test adds its own.
    std::int64_t main_warehouse() { return number("SELECT MIN(id) FROM warehouses"); }
    // Drops the labels so that a whole series compares in one step; the days are checked
    // separately.
    static std::vector<std::int64_t> values(const std::vector<dashboard::Point>& points) {
        std::vector<std::int64_t> out;
        for (const auto& p : points) out.push_back(p.value);
        return out;
    }
    // Keeps the order of the rows, so comparing names also checks the ranking.
    static std::vector<std::string> names(const std::vector<repo::TopRow>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.name);
        return out;
    }
};

TEST_F(DashboardRead, series_cover_thirty_days_oldest_first_with_days_without_bills_as_zero) {
    auto ali = customer("Ali");
    auto sara = customer("Sara");
    invoice("2026-09-09", {.total = 7});  // the day before the window
    invoice("2026-09-10", {.total = 100}, ali);
    invoice("2026-09-10", {.total = 50}, ali);
    invoice("2026-09-10", {.total = 20});  // walk-in: a bill, but no customer
    invoice("2026-09-30", {.total = 300}, sara);
    invoice("2026-10-09", {.total = 400}, ali);
    invoice("2026-10-09", {.total = 500}, sara);
    // Deleted on a day inside the window: position 21 must stay 0 in the three series, not show
    // 900.
    auto gone = invoice("2026-10-01", {.total = 900}, ali);
    exec("UPDATE invoices SET deleted_at = '2026-10-02T00:00:00.000Z' WHERE id = " + std::to_string(gone));

    auto graphs = read("2026-10-09").graphs;
    ASSERT_TRUE(graphs);
    // The window runs from 10 to 30 September, positions 0 to 20, and from 1 to 9 October,
    // positions 21 to 29. The labels around the month's end show that no day is skipped or doubled
    // there.
    for (const auto* series : {&graphs->sales, &graphs->invoices, &graphs->customers}) {
        ASSERT_EQ(series->size(), 30u);
        EXPECT_EQ(series->front().label, "2026-09-10");
        EXPECT_EQ((*series)[20].label, "2026-09-30");
        EXPECT_EQ((*series)[21].label, "2026-10-01");
        EXPECT_EQ(series->back().label, "2026-10-09");
    }
    std::vector<std::int64_t> sales(30, 0), bills(30, 0), customers(30, 0);
    // Sales are 100 + 50 + 20 = 170 over three bills, yet one customer: Ali's two bills count him
    // once and the walk-in adds nobody.
    sales[0] = 170, bills[0] = 3, customers[0] = 1;
    sales[20] = 300, bills[20] = 1, customers[20] = 1;
    sales[29] = 900, bills[29] = 2, customers[29] = 2;
    EXPECT_EQ(values(graphs->sales), sales);
    EXPECT_EQ(values(graphs->invoices), bills);
    EXPECT_EQ(values(graphs->customers), customers);
}

TEST_F(DashboardRead, best_sellers_cover_the_week_from_monday_to_today) {
    // 2026-10-05 is a Monday, 2026-10-11 the Sunday after it.
    line(invoice("2026-10-04", {}), {.product = product("Last week"), .lineTotal = 99999});  // the Sunday before
    // The totals are not in date order, so a list sorted by day instead of by sales would fail.
    line(invoice("2026-10-05", {}), {.product = product("Monday"), .lineTotal = 100});
    line(invoice("2026-10-08", {}), {.product = product("Thursday"), .lineTotal = 300});
    line(invoice("2026-10-11", {}), {.product = product("Sunday"), .lineTotal = 200});
    line(invoice("2026-10-12", {}), {.product = product("Next Monday"), .lineTotal = 50});

    struct Case {
        std::string today;
        std::vector<std::string> best;
    };
    // The week opens on Monday and closes with today, so on the 8th the bill of the 11th is not
    // yet in. Sunday the 11th still belongs to the week of the 5th, and Monday the 12th starts
    // again with its own bill alone, even at 50.
    const std::vector<Case> cases = {
        {"2026-10-05", {"Monday"}},
        {"2026-10-08", {"Thursday", "Monday"}},
        {"2026-10-11", {"Thursday", "Sunday", "Monday"}},
        {"2026-10-12", {"Next Monday"}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(read(c.today).bestSellers), c.best) << c.today;
}

TEST_F(DashboardRead, best_sellers_join_variants_count_product_lines_only_and_stop_at_five) {
    const std::string day = "2026-10-09";
    auto oil = product("Oil");
    auto bill = invoice(day, {});
    line(bill, {.product = oil, .qty = 1000, .lineTotal = 400});
    line(bill, {.product = oil, .qty = 2500, .lineTotal = 600});  // another variant, same product
    // The product is made like the others; it is the line's kind that keeps its 5000 out of the
    // list.
    line(bill, {.kind = "service", .product = product("Wash"), .lineTotal = 5000});
    // The parts sell for 100 to 500. Oil leads with 400 + 600 = 1000 only when its two lines are
    // added up, and with five places Part 1 is the one dropped.
    for (int n = 1; n <= 5; ++n) {
        line(bill, {.product = product("Part " + std::to_string(n)), .lineTotal = 100 * n});
    }
    auto gone = invoice(day, {});
    line(gone, {.product = product("Deleted"), .lineTotal = 7000});
    exec("UPDATE invoices SET deleted_at = '2026-10-09T09:00:00.000Z' WHERE id = " + std::to_string(gone));

    auto best = read(day).bestSellers;
    EXPECT_EQ(names(best), (std::vector<std::string>{"Oil", "Part 5", "Part 4", "Part 3", "Part 2"}));
    EXPECT_EQ(best[0].qtyMilli, 3500);
    EXPECT_EQ(best[0].salesPaisa, 1000);
}

TEST_F(DashboardRead, stock_counts_follow_the_reorder_point_and_live_stock_products_only) {
    const auto w1 = main_warehouse();
    const auto w2 = warehouse("Back store");
    struct Case {
        const char* what;
        std::int64_t reorder;
        std::vector<std::int64_t> stock;  // one row per warehouse; none = no stock row
        bool low;
        bool below;
    };
    // Low means a reorder point above 0 and a total over the warehouses at or under it: 1500 + 500
    // = 2000 is low at 2000, while 2001 is not. A missing stock row counts as 0, which is low at a
    // point of 1. Below zero looks at the total alone, so 0 and -1 count without a reorder point.
    const std::vector<Case> cases = {
        {"no reorder point, empty", 0, {}, false, false},    {"at the point", 2000, {1500, 500}, true, false},
        {"above the point", 2000, {2001}, false, false},     {"no stock row, point above 0", 1, {}, true, false},
        {"below zero with a point", 1000, {-1}, true, true}, {"below zero without a point", 0, {0, -1}, false, true},
    };
    for (const auto& c : cases) {
        auto v = variant(stock_product(c.reorder));
        std::int64_t wh[] = {w1, w2};
        for (std::size_t n = 0; n < c.stock.size(); ++n) stock(v, wh[n], c.stock[n]);
    }
    // Left out: damaged stock does not count, nor a service, an inactive product or a deleted variant.
    stock(variant(stock_product(1000)), w1, 5000, 9000);
    // With a point of 1000, a quantity of -5 would raise both counts if the row were let in, so
    // one wrong inclusion shows twice.
    stock(variant(stock_product(1000, "service")), w1, -5);
    stock(variant(stock_product(1000, "stock", false)), w1, -5);
    auto deleted = variant(stock_product(1000));
    stock(deleted, w1, -5);
    exec("UPDATE product_variants SET deleted_at = '2026-10-01T00:00:00.000Z' WHERE id = " + std::to_string(deleted));

    std::int64_t low = 0, below = 0;
    // The flags add up as 0 or 1, giving 3 low and 2 below zero, so a new case needs no change to
    // the totals.
    for (const auto& c : cases) low += c.low, below += c.below;
    auto attention = read("2026-10-09").attention;
    EXPECT_EQ(attention.lowStock, low);
    EXPECT_EQ(attention.belowZero, below);
}

TEST_F(DashboardRead, dated_counts_stop_at_their_horizon_and_late_items_still_count) {
    for (const char* module : {"vehicles", "job_cards", "batches_expiry"}) set_module(module, true);
    const std::string today = "2026-10-09";
    // Vehicles: late, today + 7 and today + 8; an inactive one and one without a date.
    auto owner = customer("Owner");
    // The uuid also serves as registration number and key, which keeps the vehicles distinct.
    auto vehicle = [&](std::optional<std::string> expected, bool active = true) {
        insert("INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, expected_visit_date, is_active, "
               "created_at, updated_at) VALUES (?1, ?2, ?1, ?1, ?3, ?4, ?5, ?5)",
               uuid(), owner, expected, active, now_text());
    };
    vehicle("2026-09-01");
    vehicle("2026-10-16");
    vehicle("2026-10-17");
    vehicle("2026-10-01", false);
    vehicle(std::nullopt);
    // Promises: due today twice for one owing customer, one tomorrow, one of a customer who owes nothing.
    auto owing = customer("Owing");
    auto settled = customer("Settled");
    exec("UPDATE customers SET balance_paisa = 500 WHERE id = " + std::to_string(owing));
    // The bill's own date is the same each time; just the promised date and the customer decide
    // whether it counts.
    auto promise = [&](std::int64_t who, const std::string& date) {
        auto bill = invoice("2026-09-01", {}, who);
        exec("UPDATE invoices SET promissory_date = '" + date + "' WHERE id = " + std::to_string(bill));
    };
    promise(owing, "2026-10-09");
    promise(owing, "2026-09-20");
    promise(owing, "2026-10-10");
    // A late promise, but the customer's balance was not raised, so there is nothing to chase.
    promise(settled, "2026-10-01");
    // Jobs: every status once.
    for (const char* status : {"open", "in_progress", "ready", "delivered", "cancelled"}) {
        insert("INSERT INTO job_cards (uuid, job_no, business_date, status, created_at, updated_at) "
               "VALUES (?1, ?1, ?2, ?3, ?4, ?4)",
               uuid(), today, status, now_text());
    }
    // Batches: expired, today + 30 (kept in two warehouses), today + 31, and one with nothing left.
    auto v = variant(stock_product(0));
    auto batch = [&](const std::string& expiry) {
        return insert("INSERT INTO batches (uuid, variant_id, expiry_date, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?4)",
                      uuid(), v, expiry, now_text());
    };
    const auto w1 = main_warehouse();
    const auto w2 = warehouse("Second");
    stock(v, w1, 1000, 0, batch("2026-09-01"));
    // 9 October plus 30 days is 8 November, the last day that counts.
    auto edge = batch("2026-11-08");
    stock(v, w1, 1000, 0, edge);
    stock(v, w2, 1000, 0, edge);
    stock(v, w2, 1000, 0, batch("2026-11-09"));
    // Expires well within the horizon, so it is the quantity of 0 that leaves it out.
    stock(v, w1, 0, 0, batch("2026-10-10"));
    // Reminders: two open and due, one done, one far ahead.
    auto reminder = [&](const std::string& kind, const std::string& due, const std::string& status) {
        insert("INSERT INTO reminder_schedule (uuid, kind, customer_id, due_date, status, source_key, created_at, "
               "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?1, ?6, ?6)",
               uuid(), kind, owner, due, status, now_text());
    };
    reminder("dormant", "2026-10-01", "open");
    reminder("credit_due", today, "open");
    reminder("credit_due", today, "done");
    reminder("service_due", "2027-06-01", "open");

    auto attention = read(today).attention;
    // The late vehicle and the one at exactly seven days.
    EXPECT_EQ(attention.vehiclesDue, 2);
    // Bills are counted, not customers: the two promises due belong to the same one.
    EXPECT_EQ(attention.promisesDue, 2);
    EXPECT_EQ(attention.jobsOpen, 3);
    // Stock rows are counted, not batches: one for the expired batch and two for the batch kept in
    // two warehouses.
    EXPECT_EQ(attention.expiring, 3);
    EXPECT_EQ(attention.remindersDue, 2);
}

TEST_F(DashboardRead, parts_without_their_right_are_not_read) {
    // A bill on the day itself, so missing parts below come from the rights and not from an empty
    // shop.
    invoice("2026-10-09", {.total = 100});
    auto none = read("2026-10-09", {false, false, false});
    EXPECT_FALSE(none.stats);
    EXPECT_FALSE(none.graphs);
    auto stats_only = read("2026-10-09", {true, false, false});
    ASSERT_TRUE(stats_only.stats);
    EXPECT_EQ(stats_only.stats->salesPaisa, 100);
    EXPECT_FALSE(stats_only.stats->grossProfitPaisa);
}

}  // namespace
}  // namespace tdm::testing
