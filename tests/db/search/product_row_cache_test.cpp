// The product list keeps the rows of lines it has listed and forgets only those a write can
// change. Every row it hands out after a write must be the row the tables give then: for each kind
// of write below, the kept rows are filled first, the write is made, and every answer is compared
// with the SQL search's.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "db/search/products_search.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using repo::ProductFilter;

// Writes run by the shop's own connection, by it in a transaction rolled back, or by another
// connection.
enum class By { self, rolled_back, other };

struct Write {
    const char* name;
    By by;
    std::vector<std::string> sql;
};

// Lines in every shape a row is made from: default lines summing the stock of every variant of
// their product (an inactive, unlisted one among them), variant lines with their own stock, lines
// without stock rows, with and without part numbers, tyre sizes, category, brand and a sale unit.
class ProductRowCacheTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        exec("INSERT INTO categories (id, uuid, name, created_at, updated_at) VALUES (1, 'c1', 'Oils', 'x', 'x'), "
             "(2, 'c2', 'Filters', 'x', 'x')");
        exec("INSERT INTO brands (id, uuid, name, created_at, updated_at) VALUES (1, 'b1', 'Shell', 'x', 'x'), "
             "(2, 'b2', 'Denso', 'x', 'x')");
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
             "INSERT INTO products (id, uuid, name, code, category_id, brand_id, unit_id, sale_unit_id, created_at, "
             "updated_at) SELECT i, 'p' || i, CASE i % 3 WHEN 0 THEN 'Oil Filter ' WHEN 1 THEN 'Abc Oil ' "
             "ELSE 'Brake Pad ' END || i, 'P' || i, CASE WHEN i % 4 <> 3 THEN 1 + i % 2 END, "
             "CASE WHEN i % 5 <> 4 THEN 1 + i % 2 END, (SELECT id FROM units WHERE code = 'pcs'), "
             "CASE WHEN i % 3 = 0 THEN (SELECT id FROM units WHERE code = 'dozen') END, 'x', 'x' FROM n");
        exec("INSERT INTO product_variants (uuid, product_id, is_default, barcode, retail_price_paisa, cost_paisa, "
             "created_at, updated_at) SELECT 'd' || id, id, 1, 'B' || id, 1000 + id, 700 + id, 'x', 'x' FROM products");
        // Products 4, 8, ... list two variant lines; 1, 5, ... list their default line beside an
        // inactive variant whose stock it adds in.
        exec("INSERT INTO product_variants (uuid, product_id, is_default, option1_value, retail_price_paisa, "
             "is_active, created_at, updated_at) SELECT 'v' || id || k, id, 0, 'S' || k, 2000, id % 4 = 0, 'x', 'x' "
             "FROM products, (SELECT 1 AS k UNION ALL SELECT 2) WHERE id % 4 IN (0, 1)");
        exec("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) SELECT id, "
             "(SELECT id FROM warehouses WHERE is_default = 1), 1000 * id, 'x' FROM product_variants "
             "WHERE product_id % 6 <> 5");
        exec("INSERT INTO part_numbers (product_id, kind, number, number_key, created_at) SELECT id, "
             "CASE WHEN id % 2 = 0 THEN 'oem' ELSE 'part' END, 'N-' || id, 'N' || id, 'x' FROM products "
             "WHERE id % 3 <> 2");
        exec("INSERT INTO tyre_specs (product_id, width, profile, rim, size_key) SELECT id, 185, 65, 15, '1856515' "
             "FROM products WHERE id % 5 = 0");
        exec("INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, sellable, "
             "created_at, updated_at) SELECT 'uc' || id, id, sale_unit_id, unit_id, 12000, 1, 'x', 'x' FROM products "
             "WHERE sale_unit_id IS NOT NULL");
    }

    static Json rows_json(const repo::ProductPage& page) {
        Json rows = Json::array();
        for (const auto& row : page.rows) rows.push_back(repo::wire_write(row));
        return Json{{"total", page.total}, {"rows", rows}};
    }

    // Every text and cost view through the kept rows and through SQL alone, compared; the first
    // pass also fills the kept rows.
    void expect_same_as_sql(const std::string& when) {
        auto conn = state->lock_db();
        for (const char* text : {"", "oil", "filter 1", "ab", "P2"}) {
            for (bool show_costs : {true, false}) {
                ProductFilter f;
                f.q = text;
                f.includeInactive = true;
                auto kept = repo::search_product_rows(*conn, f, show_costs);
                auto by_sql = repo::search_product_rows_by_sql(*conn, f, show_costs);
                ASSERT_TRUE(kept && by_sql);
                ASSERT_EQ(rows_json(*kept), rows_json(*by_sql)) << when << ": \"" << text << "\" costs=" << show_costs;
            }
        }
    }

    void run_write(const Write& write) {
        if (write.by == By::other) {
            std::string file;
            {
                auto conn = state->lock_db();
                file = sqlite3_db_filename(conn->handle(), "main");
            }
            auto other = db::Db::open(file);
            ASSERT_TRUE(other);
            for (const auto& sql : write.sql) ASSERT_TRUE((*other)->exec(sql)) << sql;
            return;
        }
        if (write.by == By::self) {
            for (const auto& sql : write.sql) exec(sql);
            return;
        }
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        for (const auto& sql : write.sql) ASSERT_TRUE(conn->exec(sql)) << sql;
        // Inside the transaction the search reads the uncommitted rows, and keeps none of them.
        ProductFilter f;
        f.q = "oil";
        f.includeInactive = true;
        auto inside = repo::search_product_rows(*conn, f, true);
        auto by_sql = repo::search_product_rows_by_sql(*conn, f, true);
        ASSERT_TRUE(inside && by_sql);
        ASSERT_EQ(rows_json(*inside), rows_json(*by_sql)) << write.name << ", inside the transaction";
    }
};

// A listed variant line, a default line and the inactive variant whose stock that line adds in.
constexpr const char* kListedVariant = "(SELECT MIN(id) FROM product_variants WHERE is_default = 0 AND is_active = 1)";
constexpr const char* kUnlistedVariant =
    "(SELECT MIN(id) FROM product_variants WHERE is_default = 0 AND is_active = 0)";
constexpr const char* kDefaultOfTwo = "(SELECT id FROM product_variants WHERE product_id = 2 AND is_default = 1)";

TEST_F(ProductRowCacheTest, every_kept_row_is_the_tables_row_after_each_kind_of_write) {
    const std::string wh = "(SELECT id FROM warehouses WHERE is_default = 1)";
    const std::vector<Write> writes = {
        {"stock of a listed variant",
         By::self,
         {std::string("UPDATE stock_levels SET qty_milli = qty_milli - 3000 WHERE variant_id = ") + kListedVariant}},
        {"stock of an unlisted variant that a default line adds in",
         By::self,
         {std::string("UPDATE stock_levels SET qty_milli = qty_milli + 500 WHERE variant_id = ") + kUnlistedVariant}},
        {"first stock row of a line without any",
         By::self,
         {"INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) SELECT id, " + wh +
          ", -1000, 'x' FROM product_variants WHERE product_id = 5 AND is_default = 1"}},
        {"stock row deleted", By::self, {std::string("DELETE FROM stock_levels WHERE variant_id = ") + kDefaultOfTwo}},
        {"stock row moved to another line",
         By::self,
         {"UPDATE stock_levels SET variant_id = (SELECT id FROM product_variants WHERE product_id = 11 AND "
          "is_default = 1) WHERE variant_id = (SELECT id FROM product_variants WHERE product_id = 3 AND "
          "is_default = 1)"}},
        {"variant price",
         By::self,
         {std::string("UPDATE product_variants SET retail_price_paisa = 99, cost_paisa = 98 WHERE id = ") +
          kListedVariant}},
        {"product renamed and switched off",
         By::self,
         {"UPDATE products SET name = 'Abc Oil renamed', is_active = 0 WHERE id = 10"}},
        {"part numbers added, changed and deleted",
         By::self,
         {"INSERT INTO part_numbers (product_id, kind, number, number_key, created_at) VALUES (2, 'part', 'A-1', "
          "'A1', 'x')",
          "UPDATE part_numbers SET number = 'N-changed' WHERE product_id = 3",
          "DELETE FROM part_numbers WHERE product_id = 4"}},
        {"tyre size changed and removed",
         By::self,
         {"UPDATE tyre_specs SET width = 195 WHERE product_id = 5", "DELETE FROM tyre_specs WHERE product_id = 10"}},
        {"category renamed", By::self, {"UPDATE categories SET name = 'Engine oils' WHERE id = 1"}},
        {"brand renamed", By::self, {"UPDATE brands SET name = 'Shell Pakistan' WHERE id = 1"}},
        {"unit changed", By::self, {"UPDATE units SET code = 'pc', is_fractional = 1 WHERE code = 'pcs'"}},
        {"sale unit price changed",
         By::self,
         {"UPDATE unit_conversions SET sale_price_paisa = 5000 WHERE product_id = 3"}},
        {"rolled back stock change, rename and new stock row",
         By::rolled_back,
         {std::string("UPDATE stock_levels SET qty_milli = 1 WHERE variant_id = ") + kListedVariant,
          "UPDATE products SET name = 'zzz rolled back' WHERE id = 1",
          "INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) SELECT id, " + wh +
              ", 77, 'x' FROM product_variants WHERE product_id = 17 AND is_default = 1"}},
        {"stock and names written by another connection",
         By::other,
         {"UPDATE stock_levels SET qty_milli = qty_milli + 1", "UPDATE categories SET name = 'Filters elsewhere' "
                                                               "WHERE id = 2"}},
    };
    expect_same_as_sql("fresh");
    for (const Write& write : writes) {
        expect_same_as_sql(std::string("before ") + write.name);  // the rows are kept
        run_write(write);
        expect_same_as_sql(write.name);
    }
}

// A write in a transaction that is rolled back is heard of but cannot be looked up afterwards; the
// kept rows must still be those of the tables, and rows kept from then on must follow later writes.
TEST_F(ProductRowCacheTest, a_rolled_back_write_leaves_no_stale_row_behind) {
    expect_same_as_sql("fresh");
    run_write({"stock row added and rolled back",
               By::rolled_back,
               {"INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) SELECT id, "
                "(SELECT id FROM warehouses WHERE is_default = 1), 5, 'x' FROM product_variants WHERE product_id = 5 "
                "AND is_default = 1"}});
    expect_same_as_sql("rolled back");
    exec("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) SELECT id, "
         "(SELECT id FROM warehouses WHERE is_default = 1), 9, 'x' FROM product_variants WHERE product_id = 5 "
         "AND is_default = 1");
    expect_same_as_sql("added for good");
}

}  // namespace
}  // namespace tdm::testing
