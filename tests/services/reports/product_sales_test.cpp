// Sales keyed by product, summed in memory, against the same grouping done by SQL's GROUP BY.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/reports/grouped_rows.h"
#include "services/reports/product_sales.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

std::vector<std::vector<std::string>> texts(const reports::Table& table) {
    std::vector<std::vector<std::string>> out;
    for (const auto& row : table.rows) out.push_back(row_texts(row));
    return out;
}

class ProductSales : public ReportShop {
protected:
    // Products nobody bought, enough to make the period's few products be looked up one by one
    // instead of read with the whole catalogue. Half sit in `category`, so that the restriction
    // still has products to leave out.
    void grow_catalogue(std::int64_t category) {
        for (int n = 0; n < 60; ++n) {
            product("Shelf " + std::to_string(n), "S" + std::to_string(n),
                    n % 2 == 0 ? std::optional<std::int64_t>(category) : std::nullopt);
        }
    }

    // The item report against the plain grouping of the lines, for each filter, before and after
    // the catalogue grows past the period's products.
    void expect_items_as_grouped(const std::vector<repo::ReportFilter>& filters, std::int64_t grown_category) {
        for (const bool grown : {false, true}) {
            if (grown) grow_catalogue(grown_category);
            for (std::size_t n = 0; n < filters.size(); ++n) {
                SCOPED_TRACE(::testing::Message() << (grown ? "grown catalogue, " : "") << n);
                auto conn = state->lock_db();
                auto summed = reports::product_sales_rows(*conn, filters[n]);
                auto sql = reports::grouped_sales_rows(*conn, filters[n], repo::kLinesByProduct, "product");
                ASSERT_TRUE(summed && sql);
                EXPECT_EQ(texts(*summed), texts(*sql));
            }
        }
    }
};

// Suppliers with equal sales (ordered by name), one with an empty name, a product without a
// supplier, labour lines without a product, a deleted bill, tyre sizes with a missing part, and
// every restriction the filter has.
TEST_F(ProductSales, answer_as_the_sql_grouping_does) {
    auto parent = category("Tyres");
    auto child = category("Car tyres", parent);
    auto other = category("Oil");
    auto make = brand("Maker");
    auto supplier = [&](const std::string& name) {
        return insert("INSERT INTO suppliers (uuid, company_name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)",
                      uuid(), name, now_text());
    };
    auto b = supplier("Beta"), a = supplier("Alpha"), blank = supplier("");
    auto p1 = product("Tyre A", "", child, make), p2 = product("Tyre B", "", parent),
         p3 = product("Oil", "", other, make), p4 = product("Loose", "", other);
    exec("UPDATE products SET preferred_supplier_id = " + std::to_string(a) + " WHERE id = " + std::to_string(p1));
    exec("UPDATE products SET preferred_supplier_id = " + std::to_string(b) + " WHERE id = " + std::to_string(p2));
    exec("UPDATE products SET preferred_supplier_id = " + std::to_string(blank) + " WHERE id = " + std::to_string(p3));
    insert("INSERT INTO tyre_specs (product_id, width, profile, rim) VALUES (?1, 195, 65, 15)", p1);
    insert("INSERT INTO tyre_specs (product_id, width, profile, rim) VALUES (?1, 185, NULL, 14)", p2);
    auto walkin = customer("Walk");
    for (int n = 0; n < 3; ++n) {
        auto bill = invoice("2025-03-0" + std::to_string(n + 1), {},
                            n == 1 ? std::optional<std::int64_t>(walkin) : std::nullopt);
        line(bill, {.product = p1, .qty = 1500, .lineTotal = 3000, .cost = 333});
        line(bill, {.product = p2, .qty = 1000, .lineTotal = 3000, .cost = 1001});
        line(bill, {.product = p3, .qty = 250, .lineTotal = 700 + n, .cost = 9});
        line(bill, {.product = p4, .qty = 2000, .lineTotal = 50, .cost = 7});
        line(bill, {.kind = "service", .lineTotal = 1200});
    }
    auto gone = invoice("2025-03-02", {});
    line(gone, {.product = p1, .qty = 1000, .lineTotal = 99999});
    exec("UPDATE invoices SET deleted_at = created_at WHERE id = " + std::to_string(gone));

    // More bills outside the period, so that the short periods walk their bills by date and the
    // long ones read every line.
    for (int n = 0; n < 12; ++n) line(invoice("2025-04-01", {}), {.product = p1, .lineTotal = 5});
    std::vector<repo::ReportFilter> filters(8, period("2025-03-01", "2025-04-30"));
    filters[0] = period("2025-03-01", "2025-03-31");
    filters[1].categoryId = parent;
    filters[2].brandId = make;
    filters[3].supplierId = a;
    filters[4].customerId = walkin;
    filters[5].dateTo = "2025-03-02";
    filters[6].categoryId = other;
    filters[7] = period("2025-03-02", "2025-03-02");
    for (const bool grown : {false, true}) {
        if (grown) grow_catalogue(parent);
        for (std::size_t n = 0; n < filters.size(); ++n) {
            SCOPED_TRACE(::testing::Message() << (grown ? "grown catalogue, " : "") << n);
            auto conn = state->lock_db();
            auto by_supplier =
                reports::product_keyed_sales_rows(*conn, filters[n], repo::ProductKey::preferred_supplier, true,
                                                  "supplier");
            auto supplier_sql = reports::
                grouped_sales_rows(*conn, filters[n],
                                   repo::LineGrouping{"s.company_name",
                                                      "LEFT JOIN suppliers s ON s.id = p.preferred_supplier_id", ""},
                                   "supplier");
            ASSERT_TRUE(by_supplier && supplier_sql);
            EXPECT_EQ(texts(*by_supplier), texts(*supplier_sql));
            auto by_size =
                reports::product_keyed_sales_rows(*conn, filters[n], repo::ProductKey::tyre_size, false, "tyreSize");
            auto size_sql =
                reports::grouped_sales_rows(*conn, filters[n],
                                            repo::LineGrouping{"ts.width || '/' || ts.profile || 'R' || ts.rim",
                                                               "JOIN tyre_specs ts ON ts.product_id = it.product_id",
                                                               ""},
                                            "tyreSize");
            ASSERT_TRUE(by_size && size_sql);
            EXPECT_EQ(texts(*by_size), texts(*size_sql));
        }
    }
    // The grouping itself, so that both cannot be wrong alike: Alpha and Beta tie on sales and go
    // by name; the labour lines and the unsupplied product share the NULL key, and the supplier
    // with an empty name is a row of its own, both shown as "—".
    auto conn = state->lock_db();
    auto all =
        reports::product_keyed_sales_rows(*conn, filters[0], repo::ProductKey::preferred_supplier, true, "supplier");
    ASSERT_TRUE(all);
    EXPECT_EQ(texts(*all), (std::vector<std::vector<std::string>>{{"Alpha", "4500", "9000", "1500", "7500", "8333"},
                                                                  {"Beta", "3000", "9000", "3003", "5997", "6663"},
                                                                  {"\u2014", "9000", "3750", "42", "3708", "9888"},
                                                                  {"\u2014", "750", "2103", "6", "2097", "9971"}}));
}

// The item sales report against the SQL grouping it replaces: two products whose name and code read
// alike share a row, a coded product shows its code, lines without a product go by their
// description (one reading like a product's name joins that product's row, an empty one shows as
// "—"), and a product restriction leaves those lines out.
TEST_F(ProductSales, item_sales_answer_as_the_sql_grouping_does) {
    auto oils = category("Oils");
    auto make = brand("Maker");
    auto oil = product("Oil", "", oils, make), oil_again = product("Oil", "", oils), coded = product("Filter", "F1"),
         idle = product("Unsold", "U1", oils);
    (void)idle;
    for (int n = 0; n < 3; ++n) {
        auto bill = invoice("2025-03-0" + std::to_string(n + 1), {});
        line(bill, {.product = oil, .qty = 1500, .lineTotal = 3000 + n, .cost = 333});
        line(bill, {.product = oil_again, .qty = 1000, .lineTotal = 700, .cost = 9});
        line(bill, {.product = coded, .qty = 250, .lineTotal = 3700, .cost = 1001});
        line(bill, {.kind = "service", .lineTotal = 1200, .description = "Labour"});
        line(bill, {.kind = "service", .lineTotal = 5, .description = "Oil"});
        line(bill, {.kind = "service", .lineTotal = 40, .description = ""});
    }
    for (int n = 0; n < 12; ++n) line(invoice("2025-04-01", {}), {.product = coded, .lineTotal = 5});
    std::vector<repo::ReportFilter> filters(7, period("2025-03-01", "2025-04-30"));
    filters[0] = period("2025-03-01", "2025-03-31");
    filters[1].categoryId = oils;
    filters[2].brandId = make;
    filters[3] = period("2025-03-02", "2025-03-02");
    // Short periods read their products after their lines: restricted too.
    filters[5] = period("2025-03-01", "2025-03-03");
    filters[5].categoryId = oils;
    filters[6] = filters[3];
    filters[6].brandId = make;
    expect_items_as_grouped(filters, oils);
    {
        // Inside a transaction the products are looked up in it, and see its writes.
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(conn->exec("UPDATE products SET name = 'Filter, renamed' WHERE id = " + std::to_string(coded)));
        auto summed = reports::product_sales_rows(*conn, filters[0]);
        auto sql = reports::grouped_sales_rows(*conn, filters[0], repo::kLinesByProduct, "product");
        ASSERT_TRUE(summed && sql);
        EXPECT_EQ(texts(*summed), texts(*sql));
        EXPECT_EQ(texts(*summed)[1][0], "Filter, renamed (F1)");
    }
    auto conn = state->lock_db();
    auto march = reports::product_sales_rows(*conn, filters[0]);
    ASSERT_TRUE(march);
    EXPECT_EQ(texts(*march),
              (std::vector<std::vector<std::string>>{{"Oil", "10500", "11118", "1527", "9591", "8626"},
                                                     {"Filter (F1)", "750", "11100", "750", "10350", "9324"},
                                                     {"Labour", "3000", "3600", "0", "3600", "10000"},
                                                     {"\u2014", "3000", "120", "0", "120", "10000"}}));
}

// The item sales report against the SQL grouping when only the products the period sold are looked
// up: those the shop keeps summed per day, which must name every product of the filter's lines
// whatever the line's kind, on the period's first and last day, after the bill's date was moved,
// after it was voided and brought back, and with a customer's bills alone. A product renamed after
// it sold shows its present name, as the grouping does; a credit note does not reduce its bill.
TEST_F(ProductSales, item_sales_look_up_every_product_the_period_sold) {
    auto oils = category("Oils");
    auto named = customer("Named");
    auto oil = product("Oil", "", oils), first_day = product("Grease", "G1", oils), fitted = product("Fitting"),
         last_day = product("Valve", "V1"), moved = product("Moved in", "M1"), restored = product("Restored", "R1"),
         voided = product("Voided", "X1"), customers = product("Wax", "W1", oils);
    for (const std::string day : {"03", "16", "29"}) {
        line(invoice("2025-03-" + day, {}), {.product = oil, .qty = 1500, .lineTotal = 300, .cost = 100});
    }
    line(invoice("2025-03-01", {}), {.product = first_day, .qty = 2000, .lineTotal = 900, .cost = 40});
    const auto sold = invoice("2025-03-10", {});
    const auto sold_line = line(sold, {.kind = "service", .product = fitted, .qty = 1000, .lineTotal = 650});
    line(sold, {.kind = "package", .product = last_day, .qty = 1000, .lineTotal = 20});
    line(invoice("2025-03-31", {}), {.product = last_day, .qty = 3000, .lineTotal = 1200, .cost = 90});
    const auto later = invoice("2025-05-02", {});
    line(later, {.product = moved, .qty = 1000, .lineTotal = 444, .cost = 4});
    exec("UPDATE invoices SET business_date = '2025-03-20' WHERE id = " + std::to_string(later));
    const auto back = invoice("2025-03-15", {});
    line(back, {.product = restored, .qty = 1000, .lineTotal = 555, .cost = 5});
    exec("UPDATE invoices SET deleted_at = created_at WHERE id = " + std::to_string(back));
    exec("UPDATE invoices SET deleted_at = NULL WHERE id = " + std::to_string(back));
    const auto gone = invoice("2025-03-15", {});
    line(gone, {.product = voided, .qty = 1000, .lineTotal = 777});
    exec("UPDATE invoices SET deleted_at = created_at WHERE id = " + std::to_string(gone));
    line(invoice("2025-03-12", {}, named), {.product = customers, .qty = 500, .lineTotal = 333, .cost = 3});
    const auto note = credit_note(sold, "2025-03-11", 650, 0);
    returned(note, sold_line, 1000, false);
    exec("UPDATE products SET name = 'Grease, renamed' WHERE id = " + std::to_string(first_day));

    std::vector<repo::ReportFilter> filters(7, period("2025-03-01", "2025-03-31"));
    filters[1] = period("2025-03-10", "2025-03-31");  // under 28 days
    filters[2] = period("2025-02-01", "2025-04-30");
    filters[3].customerId = named;
    filters[4].categoryId = oils;
    filters[5] = period("2025-03-01", "2025-03-27");
    filters[5].userId = admin;
    filters[6] = period("2025-03-01", "2025-05-31");
    expect_items_as_grouped(filters, oils);
    // The grouping itself: every product sold in March, the moved bill's and the restored bill's
    // among them, the voided bill's not.
    auto conn = state->lock_db();
    auto march = reports::product_sales_rows(*conn, filters[0]);
    ASSERT_TRUE(march);
    std::vector<std::string> names;
    for (const auto& row : texts(*march)) names.push_back(row[0]);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Fitting", "Grease, renamed (G1)", "Moved in (M1)", "Oil",
                                               "Restored (R1)", "Valve (V1)", "Wax (W1)"}));
}

}  // namespace
}  // namespace tdm::testing
