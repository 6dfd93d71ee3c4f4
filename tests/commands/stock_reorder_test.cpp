// The reorder list: who is listed, the suggested quantity, the order by supplier, and the CSV
// export's bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/stock_shop.h"
#include "services/stock/reorder.h"

namespace tdm::testing {
namespace {

// Checks the reorder rule twice: first as plain arithmetic on suggested_order_milli, then through
// reorder_list and export_reorder on a seeded shop. The arithmetic is twice the point less the
// stock, rounded up to a whole 1000 unless the unit is fractional, and at least 1000 either way;
// thus 2 × 2500 − 1200 = 3800, or 4000 in whole units. The largest inputs stop at the highest
// whole unit an int64 holds. The fixture adds suppliers, and names keeps the rows' order so that
// comparing the names also tests the sorting.
TEST(ReorderSuggestion, gets_back_to_twice_the_point_in_whole_units_unless_fractional) {
    struct Case {
        std::int64_t point;
        std::int64_t stock;
        bool fractional;
        std::int64_t suggested;
    };
    const Case cases[] = {
        {5000, 2000, false, 8000}, {500, 400, false, 1000},
        {500, 400, true, 1000},    {2500, 1200, true, 3800},
        {2500, 1200, false, 4000}, {5000, -2000, false, 12000},
        {1000, 1000, true, 1000},  {3, 1, true, 1000},
        {1001, 0, false, 3000},    {INT64_MAX, INT64_MIN, false, INT64_MAX / 1000 * 1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stock::suggested_order_milli(c.point, c.stock, c.fractional), c.suggested)
            << c.point << " " << c.stock << " " << c.fractional;
    }
}

class StockReorder : public StockShop {
protected:
    std::int64_t supplier(const std::string& name) {
        return insert("INSERT INTO suppliers (uuid, company_name, created_at, updated_at) VALUES (?1, ?2, 'x', 'x')",
                      uuid(), name);
    }
    std::vector<std::string> names(const Json& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r["name"]);
        return out;
    }
};

TEST_F(StockReorder, lists_live_stock_at_or_below_its_point_grouped_by_supplier) {
    const auto zeta = supplier("Zeta Traders");
    const auto acme = supplier("Acme");
    exec("UPDATE suppliers SET deleted_at = 'x' WHERE id = " + std::to_string(zeta));  // still named
    // The leading letters run against the expected order: by item name a, b, c would come out, but
    // Acme comes before Zeta and goods without a supplier go last.
    const auto at_point = item({.name = "b at point", .reorder_point = 5000, .supplier = zeta});
    const auto above = item({.name = "above", .reorder_point = 5000, .supplier = acme});
    // Nothing is booked for it, and it still counts as zero stock below its point.
    item({.name = "c no stock", .reorder_point = 2000, .supplier = acme});
    item({.name = "a nobody's", .reorder_point = 1000});
    item({.name = "no point", .reorder_point = 0});
    item({.name = "service", .kind = "service", .reorder_point = 1000});
    item({.name = "inactive", .reorder_point = 1000, .product_active = false});
    item({.name = "inactive variant", .reorder_point = 1000, .variant_active = false});
    book(at_point, 3000);
    // 3000 + 2000 meets the point of 5000 exactly, which still lists it; the 5001 booked next is
    // one thousandth too many.
    book(at_point, 2000, warehouse("Shop 2"));  // warehouses add up
    book(above, 5001);

    const auto rows = ok("reorder_list", {{"supplierId", nullptr}});
    EXPECT_EQ(names(rows), (std::vector<std::string>{"c no stock", "b at point", "a nobody's"}));
    EXPECT_EQ(rows[1]["stockMilli"], 5000);
    EXPECT_EQ(rows[1]["suggestedMilli"], 5000);
    EXPECT_EQ(rows[1]["supplier"], "Zeta Traders");
    EXPECT_EQ(rows[2]["supplierId"], nullptr);
    EXPECT_EQ(rows[2]["supplier"], nullptr);
    EXPECT_EQ(names(ok("reorder_list", {{"supplierId", acme}})), (std::vector<std::string>{"c no stock"}));
    EXPECT_EQ(ok("reorder_list", {{"supplierId", 999}}), Json::array());
}

TEST_F(StockReorder, the_export_writes_the_list_as_csv_with_mark_header_and_line_feeds) {
    const auto acme = supplier("Acme, Lahore");
    const auto v = item({.name = "Oil \"Gold\" 1L",
                         .code = "OG",
                         .sku = "OG-1",
                         .fractional = true,
                         .reorder_point = 2500,
                         .supplier = acme});
    book(v, 1250);
    item({.name = "Bolt", .code = "BLT", .reorder_point = 1000});
    // Leaves the unit field of its line empty instead of dropping the row.
    exec("UPDATE products SET unit_id = NULL WHERE name = 'Bolt'");
    const auto path = dir.path() / "reorder.csv";
    EXPECT_EQ(ok("export_reorder", {{"supplierId", nullptr}, {"path", path.string()}}), 2);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The fixture makes unit codes from a uuid, so the expected text has to ask for it.
    const std::string unit =
        *text("SELECT u.code FROM units u JOIN products p ON p.unit_id = u.id WHERE p.code = 'OG'");
    // The first column is the SKU where there is one (OG-1) and the product code otherwise (BLT).
    // Quantities are in units, not thousandths: 1250 is 1.25, and 2 × 2500 − 1250 gives 3.75.
    // Quotes are doubled, and a field with a quote or comma is quoted.
    EXPECT_EQ(bytes.str(), "\xEF\xBB\xBF"
                           "code,name,unit,in_stock,order_qty,supplier\n"
                           "OG-1,\"Oil \"\"Gold\"\" 1L\"," +
                               unit +
                               ",1.25,3.75,\"Acme, Lahore\"\n"
                               "BLT,Bolt,,0,2,\n");

    // An empty list still writes the mark and the header.
    EXPECT_EQ(ok("export_reorder", {{"supplierId", 999}, {"path", path.string()}}), 0);
    // Same path as before: the older rows must be gone, not just overwritten at the front.
    std::ifstream again(path, std::ios::binary);
    std::stringstream empty;
    empty << again.rdbuf();
    EXPECT_EQ(empty.str(), "\xEF\xBB\xBF"
                           "code,name,unit,in_stock,order_qty,supplier\n");

    EXPECT_EQ(error_key("export_reorder", {{"supplierId", nullptr}, {"path", (dir.path() / "no/such/x.csv").string()}}),
              "errors.exportFailed");
    sign_in_as(Role::cashier);
    EXPECT_EQ(error_key("reorder_list", {{"supplierId", nullptr}}), "errors.forbidden");
}

}  // namespace
}  // namespace tdm::testing
