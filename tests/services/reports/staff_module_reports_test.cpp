// The staff and module reports on a small shop whose figures are worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/reports/engine.h"
#include "services/reports/report_family_shop.h"

namespace tdm::testing {
namespace {

using report_table::ReportId;
using Texts = std::vector<std::string>;

// Rows are inserted directly, and reports go through run() of the base class, which checks access
// before building. The defaults fit together: a Bill is dated 2025-03-05 and period() covers March
// 2025, so a test states a date only when it matters.
class StaffModuleReports : public ReportFamilyShop {
protected:
    // Access is refused while a report's module is off, so all of them are switched on here. Tests
    // about refusal turn single modules off again.
    void SetUp() override {
        ShopFixture::SetUp();
        for (const char* m : {"commission", "targets", "serials", "tyre_specs", "part_numbers", "wash_packages",
                              "job_cards", "coupons", "loyalty", "exchanges", "variants"}) {
            set_module(m, true);
        }
    }

    // Returns why access was refused. If access is granted by mistake, the EXPECT fails and
    // Internal is returned, which also differs from the kinds the callers expect.
    ErrorKind refusal(ReportId id, bool may_see_cost) {
        auto conn = state->lock_db();
        auto access = reports::check_report_access(*conn, id, period(), may_see_cost);
        EXPECT_FALSE(access);
        return access ? ErrorKind::Internal : access.error().kind();
    }

    // A deleted staff member is still a row, with `deleted_at` set. Reports on past work can
    // therefore be tested for whether they keep the name.
    std::int64_t staff(const std::string& name, bool deleted = false) {
        return insert("INSERT INTO staff (uuid, name, created_at, updated_at, deleted_at) VALUES (?1, ?2, ?3, ?3, ?4)",
                      uuid(), name, now_text(), deleted ? std::optional<std::string>(now_text()) : std::nullopt);
    }
    std::int64_t customer(const std::string& name) {
        return insert("INSERT INTO customers (uuid, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)", uuid(),
                      name, now_text());
    }
    // The kind decides what the product stands for in a report: "stock" for goods, "package" for
    // washes, "membership" for plans, "service" for labour sold as a product.
    std::int64_t product(const std::string& name, const std::string& kind = "stock",
                         std::optional<std::int64_t> category = std::nullopt) {
        return insert("INSERT INTO products (uuid, kind, name, category_id, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
                      uuid(), kind, name, category, now_text());
    }
    // `cost` is the variant's present purchase price. The wash package report values supplies by
    // it, while sold lines carry their own cost in Line.
    std::int64_t variant(std::int64_t product_id, bool is_default = true, std::int64_t cost = 0,
                         const std::string& option1 = "", const std::string& option2 = "") {
        return insert("INSERT INTO product_variants (uuid, product_id, is_default, cost_paisa, option1_value, "
                      "option2_value, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
                      uuid(), product_id, is_default, cost, option1, option2, now_text());
    }

    struct Bill {
        std::string date = "2025-03-05";
        std::optional<std::int64_t> customer{};
        std::int64_t total = 0;
        // The part of the bill left on account. At 0 the bill counts as fully paid, which decides
        // the last column of the commission report.
        std::int64_t credit = 0;
        std::optional<std::int64_t> coupon{};
        std::int64_t coupon_discount = 0;
        std::int64_t points_redeemed = 0;
        std::int64_t loyalty_discount = 0;
        std::optional<std::int64_t> vehicle{};
        std::optional<std::int64_t> job_card{};
    };
    // Numbers continue from the highest stored one, so several bills in a test get different
    // numbers. The warehouse is the fixed id 1 and must exist in the shop.
    std::int64_t invoice(const Bill& b) {
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices");
        return insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, total_paisa, "
                      "credit_paisa, coupon_id, coupon_discount_paisa, loyalty_points_redeemed, "
                      "loyalty_discount_paisa, "
                      "vehicle_id, job_card_id, warehouse_id, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 1, ?14, ?14)",
                      uuid(), "INV-" + std::to_string(seq), seq, b.date, b.customer, b.total, b.credit, b.coupon,
                      b.coupon_discount, b.points_redeemed, b.loyalty_discount, b.vehicle, b.job_card, now_text());
    }
    // Dereferences the result directly, so the id must be that of an existing invoice.
    std::string invoice_no(std::int64_t id) { return *text("SELECT invoice_no FROM invoices WHERE id = ?1", id); }

    struct Line {
        std::string kind = "product";
        std::optional<std::int64_t> product{};
        std::optional<std::int64_t> variant{};
        // In thousandths, so the default is one unit. `total` is for the whole line, but `cost` is
        // per unit.
        std::int64_t qty = 1000;
        std::int64_t total = 0;
        std::int64_t cost = 0;
        // The person who did the work on this one line, stored as its `staff_id`. Staff of the
        // whole bill are added with works_on() instead.
        std::optional<std::int64_t> mechanic{};
    };
    // Links a line to its bill and numbers it from 1. It does not change the bill's total, so a
    // bill may stay at 0 while its lines have sales, as in many tests here.
    std::int64_t line(std::int64_t invoice_id, const Line& l) {
        auto n = number("SELECT COUNT(*) FROM invoice_items WHERE invoice_id = ?1", invoice_id) + 1;
        return insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, product_id, variant_id, "
                      "description, "
                      "qty_milli, line_total_paisa, cost_paisa, staff_id) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'typed', ?7, ?8, ?9, ?10)",
                      uuid(), invoice_id, n, l.kind, l.product, l.variant, l.qty, l.total, l.cost, l.mechanic);
    }
    void works_on(std::int64_t invoice_id, std::int64_t staff_id, const std::string& role) {
        insert("INSERT INTO invoice_staff (invoice_id, staff_id, role) VALUES (?1, ?2, ?3)", invoice_id, staff_id,
               role);
    }
    // The customer is passed in and not taken from the invoice, so without the argument the note
    // has none. The date is the note's own and may lie in another month than the sale.
    std::int64_t credit_note(std::int64_t invoice_id, const std::string& date, std::int64_t total,
                             std::optional<std::int64_t> customer_id = std::nullopt, bool deleted = false) {
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM returns");
        return insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, customer_id, business_date, "
                      "refund_method, total_paisa, created_at, updated_at, deleted_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'exchange', ?7, ?8, ?8, ?9)",
                      uuid(), "CN-" + std::to_string(seq), seq, invoice_id, customer_id, date, total, now_text(),
                      deleted ? std::optional<std::string>(now_text()) : std::nullopt);
    }
};

// Each report runs only while its module is on; of them only wash_packages needs the purchase-price
// right, the others merely lose their cost columns.
TEST_F(StaffModuleReports, each_report_needs_its_module_and_only_wash_packages_the_cost_right) {
    // Wash packages and memberships share one module, hence twelve reports for eleven modules.
    const std::vector<std::pair<ReportId, const char*>> cases = {
        {ReportId::commission, "commission"},
        {ReportId::targets, "targets"},
        {ReportId::serials, "serials"},
        {ReportId::tyre_sizes, "tyre_specs"},
        {ReportId::parts_by_vehicle, "part_numbers"},
        {ReportId::wash_packages, "wash_packages"},
        {ReportId::memberships, "wash_packages"},
        {ReportId::labour, "job_cards"},
        {ReportId::coupons, "coupons"},
        {ReportId::loyalty, "loyalty"},
        {ReportId::exchanges, "exchanges"},
        {ReportId::variants, "variants"},
    };
    for (const auto& [id, module] : cases) {
        // Adds the report's name to any failure in this round, since the checks below are the same
        // for every case.
        SCOPED_TRACE(report_table::to_text(id));
        if (id == ReportId::wash_packages) {
            // Checked with the module on, so the missing right is the one reason left for
            // refusing.
            EXPECT_EQ(refusal(id, false), ErrorKind::Forbidden);
        } else {
            // The inner block releases the connection before set_module() and refusal() below need
            // it.
            auto conn = state->lock_db();
            EXPECT_TRUE(reports::check_report_access(*conn, id, period(), false));
        }
        set_module(module, false);
        // Asked with the cost right granted, so that the refusal of wash_packages can come from
        // the module alone.
        EXPECT_EQ(refusal(id, true), ErrorKind::ModuleOff);
        // Switched on again because a later case may depend on the same module, as memberships
        // does after wash_packages.
        set_module(module, true);
    }
}

// The last column is the part of the commission that belongs to fully paid bills. Rows are ordered
// by amount, and a deleted staff member with live entries keeps a row.
TEST_F(StaffModuleReports, commission_counts_live_entries_and_those_on_fully_paid_bills) {
    auto asif = staff("Asif");
    auto babar = staff("Babar");
    auto gone = staff("Gone", true);
    auto paid = invoice({});
    auto half_on_account = invoice({.total = 1000, .credit = 500});
    // Writes a commission entry. `bill` may be empty for an entry without an invoice, and
    // `reversed` sets the time at which it was cancelled.
    auto entry = [&](std::int64_t who, std::optional<std::int64_t> bill, std::int64_t amount,
                     const std::string& date = "2025-03-05", bool reversed = false) {
        insert("INSERT INTO staff_commissions (uuid, invoice_id, staff_id, business_date, basis, amount_paisa, "
               "created_at, reversed_at) VALUES (?1, ?2, ?3, ?4, 'fixed', ?5, ?6, ?7)",
               uuid(), bill, who, date, amount, now_text(),
               reversed ? std::optional<std::string>(now_text()) : std::nullopt);
    };
    entry(asif, paid, 1000);
    entry(asif, half_on_account, 600);
    // Without a bill the entry counts as earned but not as being on a paid bill. Asif thus has
    // 1000 + 600 + 200 = 1800 in all and 1000 on paid bills.
    entry(asif, std::nullopt, 200);
    // This entry and the next drop out completely, one reversed and one after the period, so
    // Asif's count stays at 3.
    entry(asif, paid, 999, "2025-03-05", true);
    entry(asif, paid, 700, "2025-04-01");
    entry(babar, paid, 300);
    entry(gone, paid, 50);

    auto report = run(ReportId::commission, period());
    EXPECT_EQ(shown_rows(report),
              (Lines{{"Asif", "3", "1800", "1000"}, {"Babar", "1", "300", "300"}, {"Gone", "1", "50", "50"}}));
    // The first total is the number of people, the others are sums: 3 + 1 + 1 = 5 entries, 1800 +
    // 300 + 50 = 2150, and 1000 + 300 + 50 = 1350 on paid bills.
    EXPECT_EQ(shown(report.totals), (Texts{"3", "5", "2150", "1350"}));

    auto f = period();
    f.staffId = babar;
    EXPECT_EQ(shown_rows(run(ReportId::commission, f)), (Lines{{"Babar", "1", "300", "300"}}));
}

// Targets are set per month and sales are counted per day. A range that touches a month takes its
// target in full, while sales before the first day stay out.
TEST_F(StaffModuleReports, targets_count_whole_months_against_the_sales_of_the_range) {
    auto sana = staff("Sana");
    auto umar = staff("Umar");
    auto zain = staff("Zain");
    auto hamid = staff("Hamid");
    // The quarter is derived from the month by whole division: March gives 2 / 3 + 1 = 1, April 3
    // / 3 + 1 = 2.
    auto target = [&](std::int64_t who, int year, int month, std::int64_t amount) {
        insert("INSERT INTO sales_targets (uuid, staff_id, year, month, quarter, target_paisa, created_at, updated_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
               uuid(), who, year, month, (month - 1) / 3 + 1, amount, now_text());
    };
    target(sana, 2025, 2, 500'000);  // outside the months touched
    target(sana, 2025, 3, 1'000'000);
    // The range ends on 5 April but April counts whole: 1,000,000 + 1,200,000 = 2,200,000.
    target(sana, 2025, 4, 1'200'000);
    // Sold 600,000 inside the range, less a 50,000 credit note in April: achieved 550,000.
    auto sale = invoice({.date = "2025-03-15", .total = 600'000});
    works_on(sale, sana, "sales_person");
    // The note reduces the figures of the sales person on the original bill and is taken by its
    // own date, 2 April, which lies in the range.
    credit_note(sale, "2025-04-02", 50'000);
    works_on(invoice({.date = "2025-03-05", .total = 77'000}), sana, "sales_person");  // before the range
    works_on(invoice({.date = "2025-03-20", .total = 10'000}), zain, "sales_person");  // sales, no target
    works_on(invoice({.date = "2025-03-20", .total = 30'000}), hamid, "service_man");  // not a sale of his
    (void)umar;  // neither target nor sales: no row

    auto report = run(ReportId::targets, period("2025-03-10", "2025-04-05"));
    // Sana reached 550,000 of 2,200,000, which is 2500 hundredths of a percent. Zain has no
    // target, so his percentage is 0 and nothing is divided by zero.
    EXPECT_EQ(shown_rows(report), (Lines{{"Sana", "2200000", "550000", "2500"}, {"Zain", "0", "10000", "0"}}));
    // The percentage column has no total, so its cell is empty and shown as "-".
    EXPECT_EQ(shown(report.totals), (Texts{"2", "2200000", "560000", "-"}));

    auto f = period("2025-03-10", "2025-04-05");
    f.staffId = zain;
    EXPECT_EQ(shown_rows(run(ReportId::targets, f)), (Lines{{"Zain", "0", "10000", "0"}}));
}

TEST_F(StaffModuleReports, serials_list_every_serial_with_where_it_came_from_and_went) {
    auto battery = variant(product("Battery"));
    auto alarm = variant(product("Alarm"));
    auto supplier = insert("INSERT INTO suppliers (uuid, company_name, created_at, updated_at) "
                           "VALUES (?1, 'Volta', ?2, ?2)",
                           uuid(), now_text());
    // A serial leads to its supplier through the order line and the order, so all three rows are
    // needed for "PO-7" and "Volta" to appear.
    auto po = insert("INSERT INTO purchase_orders (uuid, po_no, supplier_id, warehouse_id, order_date, created_at, "
                     "updated_at) VALUES (?1, 'PO-7', ?2, 1, '2025-01-01', ?3, ?3)",
                     uuid(), supplier, now_text());
    auto po_item = insert("INSERT INTO purchase_order_items (uuid, po_id, variant_id, qty_ordered_milli, "
                          "purchase_price_paisa) VALUES (?1, ?2, ?3, 2000, 100)",
                          uuid(), po, battery);
    auto bill = invoice({.date = "2024-12-30", .customer = customer("Ali")});
    auto sold_line = line(bill, {.variant = battery});
    // `from` is the purchase order line the serial came in on and `sold_on` the invoice line it
    // left on. Either may be empty, and the matching columns are then blank.
    auto serial = [&](std::int64_t v, const std::string& text, const std::string& status,
                      std::optional<std::int64_t> from, std::optional<std::int64_t> sold_on) {
        insert("INSERT INTO serials (uuid, variant_id, serial, serial_key, status, purchase_order_item_id, "
               "invoice_item_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)",
               uuid(), v, text, text, status, from, sold_on, now_text());
    };
    // Entered in reverse, so the expected order A-1, B-1, B-2 has to come from the report's own
    // sorting.
    serial(battery, "B-2", "in_stock", po_item, std::nullopt);
    // Although it is back in the shop, the row still names the bill, its date and the customer.
    serial(battery, "B-1", "returned", po_item, sold_line);  // sold, then brought back
    serial(alarm, "A-1", "in_stock", std::nullopt, std::nullopt);

    // Undated and unfiltered: the period plays no part.
    auto report = run(ReportId::serials, period("2030-01-01", "2030-01-01"));
    EXPECT_EQ(shown_rows(report),
              (Lines{{"A-1", "Alarm", "in_stock", "", "", "", "", ""},
                     {"B-1", "Battery", "returned", "PO-7", "Volta", invoice_no(bill), "2024-12-30", "Ali"},
                     {"B-2", "Battery", "in_stock", "PO-7", "Volta", "", "", ""}}));

    set_module("serials", false);
    EXPECT_EQ(refusal(ReportId::serials, true), ErrorKind::ModuleOff);
}

TEST_F(StaffModuleReports, wash_packages_cost_supplies_at_todays_cost_and_need_the_cost_right) {
    auto gold = product("Gold wash", "package");
    // 250 ml of shampoo at 1,999 a litre: 499.75 -> 500 per package.
    auto shampoo = variant(product("Shampoo"), true, 1999);
    // The supply belongs to the package product but points to a variant, because the cost price is
    // held by the variant.
    insert("INSERT INTO package_supplies (product_id, supply_variant_id, qty_milli) VALUES (?1, ?2, 250)", gold,
           shampoo);
    auto redeemed = line(invoice({}), {.kind = "package", .product = gold, .qty = 1000, .total = 3000});
    // Identical to the line above; what sets them apart is that its redemption was reversed. It
    // therefore counts as a normal sale, and "fromMemberships" stays at 1000 of 2000.
    auto bought = line(invoice({}), {.kind = "package", .product = gold, .qty = 1000, .total = 3000});
    auto membership =
        insert("INSERT INTO memberships (uuid, customer_id, plan_product_id, kind, washes_total, "
               "starts_on, created_at, updated_at) VALUES (?1, ?2, ?3, 'count', 10, '2025-01-01', ?4, ?4)",
               uuid(), customer("Ali"), product("Wash card", "membership"), now_text());
    // Ties a wash line to the membership it was taken from. A reversed entry stays in the table
    // with its time of reversal.
    auto usage = [&](std::int64_t item, bool reversed) {
        insert("INSERT INTO membership_usage (membership_id, invoice_item_id, used_on, count, reversed_at) "
               "VALUES (?1, ?2, '2025-03-05', 1, ?3)",
               membership, item, reversed ? std::optional<std::string>(now_text()) : std::nullopt);
    };
    usage(redeemed, false);
    usage(bought, true);  // a reversed redemption no longer counts

    auto report = run(ReportId::wash_packages, period());
    EXPECT_EQ(keys(report), (Texts{"package", "qty", "fromMemberships", "sales", "supplies", "profit", "margin"}));
    // Supplies are 2 packages x 500 = 1000, so profit is 6000 - 1000 = 5000, and 5000 x 10000 /
    // 6000 = 8333.33 is shown as 8333.
    EXPECT_EQ(shown_rows(report), (Lines{{"Gold wash", "2000", "1000", "6000", "1000", "5000", "8333"}}));
    EXPECT_EQ(shown(report.totals), (Texts{"1", "2000", "1000", "6000", "1000", "5000", "-"}));

    EXPECT_EQ(refusal(ReportId::wash_packages, false), ErrorKind::Forbidden);
}

// Each supply is rounded per package unit, then the line's quantity times that unit cost is
// rounded per line, halves away from zero; truncating at either step would differ.
TEST_F(StaffModuleReports, wash_package_supplies_round_per_supply_and_per_line) {
    struct Supply {
        std::int64_t qty_milli;
        std::int64_t cost;
    };
    // `line_qty` is the quantity of packages sold in thousandths and `supplies_cost` the cost
    // expected for that line after both roundings.
    struct Case {
        std::vector<Supply> supplies;
        std::int64_t line_qty;
        std::int64_t supplies_cost;
    };
    // The second case tells the two steps apart: 1.5 becomes 2, then 1.25 x 2 = 2.5 becomes 3.
    // Rounding once at the end would give 1.25 x 1.5 = 1.875, so 2.
    const std::vector<Case> cases = {
        {{{250, 1999}}, 1000, 500},              // 499.75 -> 500
        {{{500, 3}}, 1250, 3},                   // 1.5 -> 2 per unit; 2.5 -> 3 per line
        {{{333, 1001}}, 1500, 500},              // 333.333 -> 333; 499.5 -> 500
        {{{250, 1999}, {1500, 333}}, 500, 500},  // 500 + 499.5 -> 500 = 1000 per unit; 500
        {{{1000, 7}}, 500, 4},                   // 7; 3.5 -> 4
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        // The case's index is part of the package name, so the row can be traced back to its case.
        auto package = product("Package " + std::to_string(n), "package");
        for (const auto& s : cases[n].supplies) {
            insert("INSERT INTO package_supplies (product_id, supply_variant_id, qty_milli) VALUES (?1, ?2, ?3)",
                   package, variant(product("Supply"), true, s.cost), s.qty_milli);
        }
        line(invoice({}), {.kind = "package", .product = package, .qty = cases[n].line_qty, .total = 10000});
    }
    auto report = run(ReportId::wash_packages, period());
    // ASSERT, because the loop below relies on each case having its row; a missing one would
    // otherwise pass unnoticed.
    ASSERT_EQ(report.rows.size(), cases.size());
    for (const auto& row : report.rows) {
        // All lines have the same sales of 10000, so the order of rows is not relied on: the index
        // is read back from the name.
        auto n = std::stoul(row[0].text->substr(std::string("Package ").size()));
        // Column 4 is the supplies cost, as the list of keys in the previous test shows.
        EXPECT_EQ(row[4].value, cases[n].supplies_cost) << *row[0].text;
    }
}

// The columns mix two views. Plans sold and washes used are taken from the period, while active
// memberships and washes left describe the present state, whatever the period.
TEST_F(StaffModuleReports, memberships_count_washes_used_in_range_and_what_is_active_now) {
    auto plan = product("Monthly", "membership");
    auto ali = customer("Ali");
    line(invoice({}), {.kind = "membership", .product = plan, .total = 5000});
    line(invoice({.date = "2025-03-09"}), {.kind = "membership", .product = plan, .total = 5000});
    auto membership = [&](const std::string& kind, std::optional<std::int64_t> total, std::int64_t used,
                          const std::string& status) {
        return insert("INSERT INTO memberships (uuid, customer_id, plan_product_id, kind, washes_total, washes_used, "
                      "starts_on, status, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, '2025-01-01', ?7, "
                      "?8, ?8)",
                      uuid(), ali, plan, kind, total, used, status, now_text());
    };
    auto counted = membership("count", 10, 3, "active");
    // Has no number of washes, so it counts as active but adds nothing to the washes left.
    auto period_plan = membership("period", std::nullopt, 2, "active");
    // No longer active, but its wash on 10 March still counts as used in the period.
    auto used_up = membership("count", 5, 5, "used_up");  // bought before the range
    // Records washes taken on a day. These rows do not update `washes_used` on the membership,
    // which the test sets itself.
    auto used = [&](std::int64_t m, const std::string& on, std::int64_t count, bool reversed = false) {
        insert("INSERT INTO membership_usage (membership_id, used_on, count, reversed_at) VALUES (?1, ?2, ?3, ?4)", m,
               on, count, reversed ? std::optional<std::string>(now_text()) : std::nullopt);
    };
    used(counted, "2025-03-05", 1);
    used(counted, "2025-02-20", 2);  // before the range
    used(used_up, "2025-03-10", 1);
    used(used_up, "2025-03-11", 1, true);
    used(period_plan, "2025-03-12", 1);

    auto report = run(ReportId::memberships, period());
    // Washes used: 1 + 1 + 1 = 3, without the February one and the reversed one. Two memberships
    // are active, and the counted one has 10 - 3 = 7 washes left.
    EXPECT_EQ(shown_rows(report), (Lines{{"Monthly", "2000", "10000", "3", "2", "7"}}));
    // Active memberships and washes left have no total, so both cells show "-".
    EXPECT_EQ(shown(report.totals), (Texts{"1", "2000", "10000", "3", "-", "-"}));
}

TEST_F(StaffModuleReports, labour_groups_product_less_service_lines_by_mechanic) {
    auto kamran = staff("Kamran");
    auto job = [&](const std::string& no) {
        return insert("INSERT INTO job_cards (uuid, job_no, business_date, created_at, updated_at) "
                      "VALUES (?1, ?2, '2025-03-01', ?3, ?3)",
                      uuid(), no, now_text());
    };
    auto on_job = invoice({.job_card = job("JC-1")});
    // Two lines on one job card count as two lines but one job. Kamran ends with 4 lines, 2 jobs
    // and 1500 + 500 + 800 + 700 = 3500.
    line(on_job, {.kind = "service", .total = 1500, .mechanic = kamran});
    line(on_job, {.kind = "service", .total = 500, .mechanic = kamran});
    line(invoice({.job_card = job("JC-2")}), {.kind = "service", .total = 800, .mechanic = kamran});
    line(invoice({}), {.kind = "service", .total = 700, .mechanic = kamran});
    // Labour without a mechanic is not dropped but gathered on a row of its own, marked with a
    // dash.
    line(invoice({}), {.kind = "service", .total = 400});
    // A service sold as a product is not labour in this report, so its 9000 must appear nowhere.
    line(invoice({}), {.kind = "service", .product = product("Tuning", "service"), .total = 9000});

    auto report = run(ReportId::labour, period());
    EXPECT_EQ(shown_rows(report), (Lines{{"Kamran", "4", "2", "3500"}, {"\u2014", "1", "0", "400"}}));

    auto f = period();
    // Labour lines have no product and so no category. Any category filter therefore leaves the
    // report empty, even one for a category nothing belongs to.
    f.categoryId = insert("INSERT INTO categories (uuid, name, created_at, updated_at) VALUES (?1, 'Any', ?2, ?2)",
                          uuid(), now_text());
    EXPECT_TRUE(run(ReportId::labour, f).rows.empty());
}

TEST_F(StaffModuleReports, coupons_count_only_bills_the_coupon_discounted) {
    // The code is used as its own key through ?2, so tests should give it in the form the key has,
    // here capitals.
    auto coupon = [&](const std::string& code, bool deleted = false) {
        return insert("INSERT INTO coupons (uuid, code, code_key, discount_kind, discount_value, created_at, "
                      "updated_at, deleted_at) VALUES (?1, ?2, ?2, 'amount', 100, ?3, ?3, ?4)",
                      uuid(), code, now_text(), deleted ? std::optional<std::string>(now_text()) : std::nullopt);
    };
    auto a = coupon("SAVE5");
    auto b = coupon("EID");
    // Deleted since, but a bill in the period used it, so it keeps its row.
    auto c = coupon("OLD", true);
    invoice({.total = 5000, .coupon = a, .coupon_discount = 300});
    invoice({.total = 3000, .coupon = a, .coupon_discount = 200});
    // The coupon is attached but took nothing off, so neither this bill nor its 9000 counts.
    invoice({.total = 9000, .coupon = a, .coupon_discount = 0});  // gave nothing
    invoice({.total = 4000, .coupon = b, .coupon_discount = 600});
    invoice({.total = 1000, .coupon = c, .coupon_discount = 100});

    auto report = run(ReportId::coupons, period());
    // Ordered by the discount given, not by sales: EID with 600 comes before SAVE5 with 300 + 200
    // = 500, although SAVE5 has the larger sales, 5000 + 3000 = 8000.
    EXPECT_EQ(shown_rows(report),
              (Lines{{"EID", "1", "600", "4000"}, {"SAVE5", "2", "500", "8000"}, {"OLD", "1", "100", "1000"}}));

    set_module("coupons", false);
    EXPECT_EQ(refusal(ReportId::coupons, true), ErrorKind::ModuleOff);
}

TEST_F(StaffModuleReports, loyalty_lists_named_customers_whose_bills_touched_points) {
    auto ali = customer("Ali");
    auto bilal = customer("Bilal");
    // The balance of 120 is set by hand and does not match the transactions below. "pointsNow"
    // must show it as it is and not a sum over the period.
    auto account = insert("INSERT INTO loyalty_accounts (uuid, customer_id, points_balance, created_at, updated_at) "
                          "VALUES (?1, ?2, 120, ?3, ?3)",
                          uuid(), ali, now_text());
    // All transactions go to Ali's account, including the one for the walk-in bill further down.
    // The report has to look at the customer on the bill to leave that one out.
    auto tx = [&](std::int64_t bill, const std::string& kind, std::int64_t points) {
        insert("INSERT INTO loyalty_transactions (account_id, invoice_id, kind, points, at) VALUES (?1, ?2, ?3, ?4, "
               "?5)",
               account, bill, kind, points, now_text());
    };
    auto first = invoice({.customer = ali, .total = 5000, .points_redeemed = 20, .loyalty_discount = 200});
    tx(first, "earn", 50);
    // Redeemed points are stored as negative, yet the report shows them as a positive 20 and does
    // not take them off the points earned.
    tx(first, "redeem", -20);
    tx(invoice({.date = "2025-03-06", .customer = ali, .total = 2000}), "earn", 15);
    invoice({.customer = ali, .total = 800});                                        // no points: not counted
    invoice({.customer = bilal, .total = 9000});                                     // no loyalty at all: no row
    tx(invoice({.total = 700}), "earn", 5);                                          // walk-in bills never count
    tx(invoice({.date = "2025-04-02", .customer = ali, .total = 100}), "earn", 99);  // after the range

    auto report = run(ReportId::loyalty, period());
    EXPECT_EQ(keys(report), (Texts{"customer", "bills", "pointsEarned", "pointsRedeemed", "discount", "pointsNow"}));
    // Two bills touched points, with 50 + 15 = 65 earned. The walk-in's 5 and April's 99 are left
    // out.
    EXPECT_EQ(shown_rows(report), (Lines{{"Ali", "2", "65", "20", "200", "120"}}));
}

TEST_F(StaffModuleReports, exchanges_list_exchanges_with_a_new_bill) {
    auto ali = customer("Ali");
    // Dated before the period on purpose: the exchange's own date decides whether it is listed.
    auto original = invoice({.date = "2025-02-20", .customer = ali, .total = 5000});
    auto replacement = invoice({.customer = ali, .total = 6500});
    // Every exchange made here starts from the same original bill and has the same date in the
    // period, so the three differ in their note, new bill and settlement.
    auto exchange = [&](std::int64_t return_id, std::optional<std::int64_t> new_bill, std::int64_t difference,
                        const std::string& settlement) {
        insert("INSERT INTO exchanges (uuid, original_invoice_id, return_id, new_invoice_id, difference_paisa, "
               "settlement, business_date, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, '2025-03-05', "
               "?7, ?7)",
               uuid(), original, return_id, new_bill, difference, settlement, now_text());
    };
    auto note = credit_note(original, "2025-03-05", 5000, ali);
    exchange(note, replacement, 1500, "collected");
    exchange(credit_note(original, "2025-03-05", 100, ali), std::nullopt, -100, "refunded");  // no new bill
    // Has a new bill, unlike the one before, so the deleted credit note is the reason it must be
    // missing.
    exchange(credit_note(original, "2025-03-05", 200, ali, true), replacement, 0, "none");    // note deleted

    auto report = run(ReportId::exchanges, period());
    // The 5000 is the credit note's total and the 6500 the new bill's, with the stored difference
    // of 1500 beside them.
    EXPECT_EQ(shown_rows(report),
              (Lines{{"2025-03-05", invoice_no(original), *text("SELECT return_no FROM returns WHERE id = ?1", note),
                      invoice_no(replacement), "Ali", "5000", "6500", "1500", "collected"}}));
}

// One set of bills serves three reports. Each picks its own lines: products with a tyre
// specification, products with a part number, and variants other than the default. Lines that
// belong to another report must not show up.
TEST_F(StaffModuleReports, grouped_module_reports_key_their_lines_and_hide_cost_without_the_right) {
    auto tyre = product("Tyre");
    insert("INSERT INTO tyre_specs (product_id, width, profile, rim) VALUES (?1, 195, 65, 15)", tyre);
    auto odd_tyre = product("Odd tyre");
    // Without a rim no full size can be written, so the product falls on the dash row instead of a
    // partial size.
    insert("INSERT INTO tyre_specs (product_id, width, profile) VALUES (?1, 205, 55)", odd_tyre);  // no rim
    auto filter = product("Filter");
    insert("INSERT INTO part_numbers (product_id, kind, number, number_key, created_at) "
           "VALUES (?1, 'part', 'F-1', 'F1', ?2)",
           filter, now_text());
    auto shirt = product("Shirt");
    auto plain_shirt = variant(shirt);
    auto red = variant(shirt, false, 0, "Red");
    auto red_xl = variant(shirt, false, 0, "Red", "XL");
    // Not the default variant but without option values, so its label has empty brackets: "Shirt
    // ()".
    auto bare = variant(shirt, false);
    auto car = insert("INSERT INTO vehicles (uuid, reg_no, vehicle_key, make, model, created_at, updated_at) "
                      "VALUES (?1, 'LEA-1', 'LEA1', 'Toyota', 'Corolla', ?2, ?2)",
                      uuid(), now_text());

    // The vehicle is on the bill, not on its lines. The filter sold here goes under the car, and
    // the one on the next bill, which has no vehicle, under the dash.
    auto bill = invoice({.vehicle = car});
    // Cost is 2 x 7500 = 15000, profit 5000, and the margin 5000 of 20000, or 2500. This tyre is
    // on the car's bill too but has no part number, so it stays out of the parts report.
    line(bill, {.product = tyre, .qty = 2000, .total = 20000, .cost = 7500});
    line(bill, {.product = odd_tyre, .total = 900, .cost = 333});
    line(bill, {.product = filter, .qty = 1500, .total = 1500, .cost = 333});  // cost 499.5 -> 500
    line(invoice({}), {.product = filter, .total = 1200, .cost = 500});
    auto shirts = invoice({});
    // The default variant does not count as a variant sale. Its 999 equals the sales of "Red /
    // XL", but no row may appear for it.
    line(shirts, {.product = shirt, .variant = plain_shirt, .total = 999});  // the default variant
    line(shirts, {.product = shirt, .variant = red, .total = 300, .cost = 400});
    line(shirts, {.product = shirt, .variant = red_xl, .total = 999, .cost = 500});
    line(shirts, {.kind = "free_service", .product = shirt, .variant = bare, .total = 0});

    EXPECT_EQ(shown_rows(run(ReportId::tyre_sizes, period())),
              (Lines{{"195/65R15", "2000", "20000", "15000", "5000", "2500"},
                     {"\u2014", "1000", "900", "333", "567", "6300"}}));
    EXPECT_EQ(shown_rows(run(ReportId::parts_by_vehicle, period())),
              (Lines{{"Toyota Corolla", "1500", "1500", "500", "1000", "6666"},
                     {"\u2014", "1000", "1200", "500", "700", "5833"}}));
    // The label joins the options that are filled in, so red alone gives "Shirt (Red)". Selling
    // below cost gives a negative margin: -100 of 300 is -3333.33, cut to -3333.
    EXPECT_EQ(shown_rows(run(ReportId::variants, period())),
              (Lines{{"Shirt (Red / XL)", "1000", "999", "500", "499", "4994"},
                     {"Shirt (Red)", "1000", "300", "400", "-100", "-3333"},
                     {"Shirt ()", "1000", "0", "0", "0", "0"}}));

    // Without the cost right these reports still run, but cost, profit and margin are removed as
    // whole columns, leaving three. The first key is not compared because it differs from report
    // to report.
    for (auto id : {ReportId::tyre_sizes, ReportId::parts_by_vehicle, ReportId::variants}) {
        auto hidden = run(id, period(), false);
        EXPECT_TRUE(hidden.costHidden);
        EXPECT_EQ(keys(hidden).size(), 3u);
        EXPECT_EQ(keys(hidden)[1], "qty");
        EXPECT_EQ(keys(hidden)[2], "sales");
    }
}

}  // namespace
}  // namespace tdm::testing
