// The purchasing and stock reports on a small shop whose figures are worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/reports/engine.h"
#include "services/reports/report_family_shop.h"

namespace tdm::testing {
namespace {

using report_table::ReportId;
// Builds a small shop straight in the database through short SQL helpers, then runs one report and
// compares its rows and totals with figures computed by hand. The helpers hand back row ids, so
// parents come first: suppliers and categories before variants, orders before their items,
// invoices before their lines. Quantities are thousandths of a unit and money is whole paisa, so
// quantity times price is divided by 1000 and rounded.
class PurchasingStockReports : public ReportFamilyShop {
protected:
    // The phone is derived from the name, which is why the liabilities test expects "0300-Acme". A
    // deleted supplier keeps its row and merely gets a deletion time.
    std::int64_t supplier(const std::string& name, std::int64_t balance = 0, bool deleted = false) {
        return insert("INSERT INTO suppliers (uuid, company_name, phone, balance_paisa, created_at, updated_at, "
                      "deleted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6)",
                      uuid(), name, "0300-" + name, balance, now_text(),
                      deleted ? std::optional<std::string>(now_text()) : std::nullopt);
    }

    std::int64_t category(const std::string& name, std::optional<std::int64_t> parent = std::nullopt) {
        return insert("INSERT INTO categories (uuid, name, parent_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, "
                      "?4)",
                      uuid(), name, parent, now_text());
    }

    // Tests fill this by position, as in {"Oil", 0}, and category, brand and supplier share one
    // type, so reordering them would still compile and quietly mix up the ids.
    struct Item {
        std::string name;
        std::int64_t cost = 0;
        std::optional<std::int64_t> category{};
        std::optional<std::int64_t> brand{};
        std::optional<std::int64_t> supplier{};
        std::string kind = "stock";
    };
    // A product with its default variant; answers the variant.
    std::int64_t variant(const Item& item) {
        // The product goes in first because the variant row stores its id. Category, brand and
        // preferred supplier sit on the product, while the cost sits on the variant.
        auto product =
            insert("INSERT INTO products (uuid, kind, name, category_id, brand_id, preferred_supplier_id, created_at, "
                   "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
                   uuid(), item.kind, item.name, item.category, item.brand, item.supplier, now_text());
        return insert("INSERT INTO product_variants (uuid, product_id, is_default, cost_paisa, created_at, updated_at) "
                      "VALUES (?1, ?2, 1, ?3, ?4, ?4)",
                      uuid(), product, item.cost, now_text());
    }
    // Tests hold variant ids, but an invoice line stores the product as well, so line() looks it
    // up here.
    std::int64_t product_of(std::int64_t variant_id) {
        return number("SELECT product_id FROM product_variants WHERE id = ?1", variant_id);
    }

    // One call adds one row for a variant in a warehouse; a quantity of 1500 is 1.5 units. Calling
    // it again with another warehouse spreads the same variant over two rows.
    void stock(std::int64_t variant_id, std::int64_t qty_milli, std::int64_t warehouse = 1) {
        insert("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) VALUES (?1, ?2, ?3, ?4)",
               variant_id, warehouse, qty_milli, now_text());
    }

    // Also filled by position, with supplier required so that an order without one has to say
    // std::nullopt. Leaving out received stores a null date, as for an order that has not arrived.
    struct Order {
        std::string no;
        std::optional<std::int64_t> supplier;
        std::string status = "received";
        std::optional<std::string> received{};
        std::int64_t other_charges = 0;
        std::int64_t discount = 0;
        std::int64_t paid = 0;
        bool deleted = false;
    };
    // The order date is fixed in February while the expected rows show March dates, so a purchases
    // report that read the order date instead of the received date would fail. The supplier's bill
    // number is the order number with "B-" in front.
    std::int64_t order(const Order& o) {
        return insert("INSERT INTO purchase_orders (uuid, po_no, supplier_id, warehouse_id, supplier_invoice_no, "
                      "status, "
                      "order_date, received_date, other_charges_paisa, discount_paisa, paid_paisa, created_at, "
                      "updated_at, deleted_at) VALUES (?1, ?2, ?3, 1, ?4, ?5, '2025-02-20', ?6, ?7, ?8, ?9, ?10, ?10, "
                      "?11)",
                      uuid(), o.no, o.supplier, "B-" + o.no, o.status, o.received, o.other_charges, o.discount, o.paid,
                      now_text(), o.deleted ? std::optional<std::string>(now_text()) : std::nullopt);
    }
    // The same quantity is stored as ordered and as received. Whether an order counts as partial
    // therefore rests on the status given to order(), not on a gap between the two quantities.
    void order_item(std::int64_t po, std::int64_t variant_id, std::int64_t received_milli, std::int64_t price) {
        insert("INSERT INTO purchase_order_items (uuid, po_id, variant_id, qty_ordered_milli, qty_received_milli, "
               "purchase_price_paisa) VALUES (?1, ?2, ?3, ?4, ?4, ?5)",
               uuid(), po, variant_id, received_milli, price);
    }

    std::int64_t invoice(const std::string& date) {
        // Being static, the counter carries on across tests in the same process, so no two
        // invoices made here share a number.
        static int seq = 0;
        ++seq;
        return insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, warehouse_id, created_at, "
                      "updated_at) VALUES (?1, ?2, ?3, ?4, 1, ?5, ?5)",
                      uuid(), "INV-" + std::to_string(seq), seq, date, now_text());
    }
    // The total is for the whole line but unit_cost is for one unit, so the report has to multiply
    // the cost by the quantity itself.
    void line(std::int64_t invoice_id, std::optional<std::int64_t> variant_id, std::int64_t qty_milli,
              std::int64_t total, std::int64_t unit_cost, const std::string& kind = "product") {
        // Numbers the line after those already on the invoice: the first gets 1, the second 2.
        auto n = number("SELECT COUNT(*) FROM invoice_items WHERE invoice_id = ?1", invoice_id) + 1;
        // Stays null when there is no variant, which gives a line without any product, such as a
        // service.
        std::optional<std::int64_t> product;
        if (variant_id) product = product_of(*variant_id);
        insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, product_id, variant_id, description, "
               "qty_milli, line_total_paisa, cost_paisa) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'typed', ?7, ?8, ?9)",
               uuid(), invoice_id, n, kind, product, variant_id, qty_milli, total, unit_cost);
    }
};

// No purchasing report needs a module; stock value alone is refused without the purchase-price
// right, even with every module off.
TEST_F(PurchasingStockReports, only_stock_value_needs_the_cost_right) {
    // With the modules off, a report in this list that depended on one would be refused, and the
    // loop below would show it.
    exec("UPDATE business_modules SET enabled = 0");
    for (auto id : {ReportId::purchases, ReportId::supplier_sales, ReportId::supplier_payments, ReportId::liabilities,
                    ReportId::stock_value}) {
        SCOPED_TRACE(report_table::to_text(id));
        auto conn = state->lock_db();
        // The last argument withholds the right to see purchase prices.
        auto access = reports::check_report_access(*conn, id, period(), false);
        if (id == ReportId::stock_value) {
            // Stops the test here if access was granted, since there would be no error to read on
            // the next line.
            ASSERT_FALSE(access);
            EXPECT_EQ(access.error().kind(), ErrorKind::Forbidden);
        } else {
            EXPECT_TRUE(access);
        }
    }
}

// The payable is the sum of rounded lines, plus charges, less discount: PO-1 gives 498 + 1000 +
// 2000 - 500 = 2998. Adding the unrounded amounts of PO-1 and PO-2 would give 2997.5 + 499.5 =
// 3497, one paisa below the expected total of 3498.
TEST_F(PurchasingStockReports, purchases_list_received_orders_with_each_line_rounded_on_its_own) {
    auto acme = supplier("Acme");
    auto bolt = supplier("Bolt");
    auto oil = variant({"Oil", 0});
    // Received in full: 2.5 x 199 = 497.5 -> 498 and 1 x 1000, plus charges 2000 less discount 500.
    auto full = order({"PO-1", acme, "received", "2025-03-02", 2000, 500, 1000});
    order_item(full, oil, 2500, 199);
    order_item(full, variant({"Filter", 0}), 1000, 1000);
    // Partly received: 1.5 x 333 = 499.5 -> 500; its charges wait until it is received in full.
    auto part = order({"PO-2", bolt, "partial", "2025-03-01", 300});
    order_item(part, oil, 1500, 333);
    // order_item still records a received quantity here, so the order has to be left out because
    // of its status or its missing received date.
    order_item(order({"PO-3", acme, "ordered"}), oil, 1000, 100);                                // never received
    order_item(order({"PO-4", acme, "received", "2025-03-05", 0, 0, 0, true}), oil, 1000, 100);  // deleted
    order_item(order({"PO-5", acme, "received", "2025-04-01"}), oil, 1000, 100);                 // after the period
    // Must still be listed, with a blank supplier and a payable of 0. Joining suppliers or items
    // in a way that requires a match would lose it.
    order({"PO-6", std::nullopt, "received", "2025-03-03"});  // no supplier, no items

    auto all = run(ReportId::purchases, period());
    EXPECT_EQ(keys(all), (std::vector<std::string>{"date", "po", "supplier", "billNo", "status", "payable", "paid"}));
    // Rows follow the received date rather than the order of insertion, so PO-2 comes before PO-1.
    EXPECT_EQ(shown_rows(all), (Lines{{"2025-03-01", "PO-2", "Bolt", "B-PO-2", "partial", "500", "0"},
                                      {"2025-03-02", "PO-1", "Acme", "B-PO-1", "received", "2998", "1000"},
                                      {"2025-03-03", "PO-6", "", "B-PO-6", "received", "0", "0"}}));
    // The first cell counts the rows and "-" stands for a column without a total.
    EXPECT_EQ(shown(all.totals), (std::vector<std::string>{"3", "-", "-", "-", "-", "3498", "1000"}));

    auto f = period();
    f.supplierId = bolt;
    // Leaves PO-2 alone; PO-6 has no supplier and cannot match.
    EXPECT_EQ(shown_rows(run(ReportId::purchases, f)).size(), 1u);
}

// Deletion works differently on the two sides: a deleted supplier's payment is still listed under
// its name, while a deleted payment disappears even though its supplier is live.
TEST_F(PurchasingStockReports, supplier_payments_keep_deleted_suppliers_and_payments_on_account) {
    auto acme = supplier("Acme");
    auto gone = supplier("Gone", 0, true);
    auto po = order({"PO-1", acme, "received", "2025-03-02"});
    // A null order_id makes a payment on account, shown with a blank order number. Types 1 and 2
    // come out as Cash and Card in the expected rows.
    auto pay = [&](std::int64_t s, std::optional<std::int64_t> order_id, const std::string& date, std::int64_t amount,
                   std::int64_t type, bool deleted = false) {
        insert("INSERT INTO supplier_payments (uuid, supplier_id, po_id, business_date, amount_paisa, payment_type_id, "
               "reference, created_at, updated_at, deleted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'ref', ?7, ?7, ?8)",
               uuid(), s, order_id, date, amount, type, now_text(),
               deleted ? std::optional<std::string>(now_text()) : std::nullopt);
    };
    pay(acme, po, "2025-03-04", 1500, 2);
    pay(gone, std::nullopt, "2025-03-02", 700, 1);
    // Dated inside the period, so deletion is what keeps it out; the next payment is live but
    // falls after the period.
    pay(acme, std::nullopt, "2025-03-03", 999, 1, true);
    pay(acme, std::nullopt, "2025-04-01", 999, 1);

    auto report = run(ReportId::supplier_payments, period());
    EXPECT_EQ(shown_rows(report), (Lines{{"2025-03-02", "Gone", "", "Cash", "ref", "700"},
                                         {"2025-03-04", "Acme", "PO-1", "Card", "ref", "1500"}}));
    EXPECT_EQ(report.totals.back().value, 2200);
}

// Balances run from highest to lowest, which puts the negative one last; by name, Crank would come
// before Dyno. Bolt drops out for its zero balance and Gone for being deleted, leaving 7000 + 3000
// - 5000 = 5000.
TEST_F(PurchasingStockReports, liabilities_show_every_non_zero_balance_now_advances_last) {
    supplier("Acme", 7000);
    supplier("Bolt", 0);
    supplier("Crank", -5000);
    supplier("Dyno", 3000);
    supplier("Gone", 9999, true);
    // An undated report ignores the period, however far in the past.
    auto report = run(ReportId::liabilities, period("2001-01-01", "2001-01-02"));
    EXPECT_TRUE(report.undated);
    // The requested dates are still echoed in the result although they don't select anything.
    EXPECT_EQ(report.dateFrom, "2001-01-01");
    EXPECT_EQ(shown_rows(report),
              (Lines{{"Acme", "0300-Acme", "7000"}, {"Dyno", "0300-Dyno", "3000"}, {"Crank", "0300-Crank", "-5000"}}));
    EXPECT_EQ(shown(report.totals), (std::vector<std::string>{"3", "-", "5000"}));
}

TEST_F(PurchasingStockReports, stock_value_groups_by_top_level_category_and_values_positive_stock_only) {
    auto oils = category("Oils");
    // A sub-category, so its stock must appear under Oils and not in a row of its own.
    auto engine = category("Engine oil", oils);
    auto brand = insert("INSERT INTO brands (uuid, name, created_at, updated_at) VALUES (?1, 'Zic', ?2, ?2)", uuid(),
                        now_text());
    // 1.5 units at 333 in two warehouses: 499.5 -> 500.
    auto synthetic = variant({"Synthetic", 333, engine, brand});
    auto second = insert("INSERT INTO warehouses (uuid, name, created_at, updated_at) VALUES (?1, 'Back', ?2, ?2)",
                         uuid(), now_text());
    stock(synthetic, 1000);
    stock(synthetic, 500, second);
    // -3 units count as an item and lower the quantity but add no value.
    stock(variant({"Mineral", 100, oils}), -3000);
    // Still counts as an item with quantity 0, which brings Oils to three items.
    variant({"Gear oil", 250, oils});  // no stock row at all
    // No category: 2.5 units at 199 = 497.5 -> 498.
    stock(variant({"Loose bolt", 199}), 2500);
    stock(variant({"Wash", 50, oils, std::nullopt, std::nullopt, "service"}), 1000);  // not a stock product
    // Only the variant is marked deleted further down; its product stays live, so the report has
    // to check the variant's own deletion time.
    auto dropped = variant({"Old", 100, oils});
    stock(dropped, 1000);
    exec("UPDATE product_variants SET deleted_at = '2026-01-01' WHERE id = " + std::to_string(dropped));

    auto report = run(ReportId::stock_value, period());
    EXPECT_TRUE(report.undated);
    EXPECT_FALSE(report.costHidden);
    EXPECT_EQ(keys(report), (std::vector<std::string>{"category", "items", "qty", "value"}));
    // Oils has 1500 - 3000 + 0 = -1500 in quantity and 500 in value; valuing the negative stock
    // would have pulled it down to 200. Synthetic counts once despite its two stock rows. The dash
    // row gathers products without a category.
    EXPECT_EQ(shown_rows(report), (Lines{{"Oils", "3", "-1500", "500"}, {"\u2014", "1", "2500", "498"}}));
    EXPECT_EQ(shown(report.totals), (std::vector<std::string>{"2", "4", "1000", "998"}));

    auto f = period();
    f.brandId = brand;
    EXPECT_EQ(shown_rows(run(ReportId::stock_value, f)), (Lines{{"Oils", "1", "1500", "500"}}));
    // Starts from a fresh filter so that the brand no longer applies.
    f = period();
    f.categoryId = oils;  // a top-level category takes its sub-categories along
    EXPECT_EQ(shown_rows(run(ReportId::stock_value, f)), (Lines{{"Oils", "3", "-1500", "500"}}));
    // Filtering by the sub-category narrows the products, but the row keeps the top-level name.
    f.categoryId = engine;
    EXPECT_EQ(shown_rows(run(ReportId::stock_value, f)), (Lines{{"Oils", "1", "1500", "500"}}));
}

// Quantity times cost is rounded per variant to the nearest paisa, halves away from zero, where
// truncating would lose a paisa.
TEST_F(PurchasingStockReports, stock_value_rounds_each_variant_half_away_from_zero) {
    struct Case {
        std::int64_t qty_milli;
        std::int64_t cost;
        std::int64_t value;
    };
    const std::vector<Case> cases = {
        {1500, 333, 500},           // 499.5
        {2500, 199, 498},           // 497.5
        {500, 1, 1},                // 0.5
        {1, 499, 0},                // 0.499
        {999, 1001, 1000},          // 999.999
        {1234500, 8999, 11109266},  // 11109265.5
        {1000500, 7, 7004},         // 7003.5
    };
    // Each case gets a category of its own, so each report row holds one variant and its rounding
    // can't be masked by another's.
    for (std::size_t n = 0; n < cases.size(); ++n) {
        auto c = category("Case " + std::to_string(n));
        stock(variant({"Item " + std::to_string(n), cases[n].cost, c}), cases[n].qty_milli);
    }
    auto report = run(ReportId::stock_value, period());
    for (std::size_t n = 0; n < cases.size(); ++n) {
        // Without this flag a category missing from the report would skip the value check and pass
        // unnoticed.
        bool found = false;
        for (const auto& row : report.rows) {
            // Finds the row by name, so the test doesn't depend on how the report sorts its rows.
            if (row[0].text != "Case " + std::to_string(n)) continue;
            found = true;
            EXPECT_EQ(row[3].value, cases[n].value) << cases[n].qty_milli << " x " << cases[n].cost;
        }
        EXPECT_TRUE(found) << n;
    }
}

// Lines are grouped by the product's preferred supplier, and those without one share the dash row.
// Acme sells 3000 + 1000 = 4000 at a cost of 500 + 400 = 900, a profit of 3100. The last column is
// profit over sales in hundredths of a percent: 3100 / 4000 is 77.5%, shown as 7750.
TEST_F(PurchasingStockReports, supplier_sales_group_by_preferred_supplier_and_hide_cost_without_the_right) {
    auto acme = supplier("Acme");
    auto oil = variant({"Oil", 0, std::nullopt, std::nullopt, acme});
    auto bulb = variant({"Bulb", 0});
    auto bill = invoice("2025-03-05");
    line(bill, oil, 1500, 3000, 333);  // cost 499.5 -> 500
    line(bill, oil, 1000, 1000, 400);
    line(bill, bulb, 2000, 800, 150);                   // no preferred supplier
    line(bill, std::nullopt, 1000, 700, 0, "service");  // no product at all

    auto report = run(ReportId::supplier_sales, period());
    EXPECT_EQ(shown_rows(report), (Lines{{"Acme", "2500", "4000", "900", "3100", "7750"},
                                         {"\u2014", "3000", "1500", "300", "1200", "8000"}}));

    // Without the right, cost, profit and margin all go, since profit or margin beside sales would
    // give the cost away. The totals still cover both groups: 2500 + 3000 in quantity and 4000 +
    // 1500 in sales.
    auto hidden = run(ReportId::supplier_sales, period(), false);
    EXPECT_TRUE(hidden.costHidden);
    EXPECT_EQ(keys(hidden), (std::vector<std::string>{"supplier", "qty", "sales"}));
    EXPECT_EQ(shown(hidden.totals), (std::vector<std::string>{"2", "5500", "5500"}));

    auto f = period();
    f.supplierId = acme;  // a product restriction: lines without a product drop out
    EXPECT_EQ(shown_rows(run(ReportId::supplier_sales, f)).size(), 1u);
}

}  // namespace
}  // namespace tdm::testing
