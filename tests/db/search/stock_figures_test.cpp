// The dashboard's stock attention counts and the period summary's stock value are read from their
// stored row, which triggers move with every write. Both must give what one statement over every
// variant gives, on a shop with awkward rows (deleted and inactive products, deleted variants,
// services, variants without a level, zero and negative stock, levels in two warehouses and in
// batches, damaged stock), fresh and after each kind of write, and on a file of the schema before
// the stored row, once it is brought forward.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "support/shop_fixture.h"
#include "support/stock_figures_by_sql.h"

namespace tdm::testing {
namespace {

enum class By { self, rolled_back, other };

struct Write {
    const char* name;
    By by;
    std::vector<std::string> sql;
};

class StockFiguresTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        exec("INSERT INTO warehouses (id, uuid, name, is_default, is_active, created_at, updated_at) "
             "VALUES (90, 'w90', 'Second', 0, 1, 'x', 'x')");
        // Every sixth product a service, every seventh deleted, every fifth inactive (one with an
        // odd is_active of 2); reorder points from 0 to 4 units.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
             "INSERT INTO products (id, uuid, kind, name, code, unit_id, reorder_point_milli, is_active, deleted_at, "
             "created_at, updated_at) SELECT i, 'p' || i, CASE WHEN i % 6 = 0 THEN 'service' ELSE 'stock' END, "
             "'Item ' || (i * 37 % 60), 'P' || i, (SELECT id FROM units WHERE code = 'pcs'), (i % 5) * 1000, "
             "CASE WHEN i % 5 = 3 THEN 0 WHEN i = 44 THEN 2 ELSE 1 END, CASE WHEN i % 7 = 0 THEN 'x' END, 'x', 'x' "
             "FROM n");
        exec("INSERT INTO product_variants (uuid, product_id, is_default, cost_paisa, created_at, updated_at) "
             "SELECT 'd' || id, id, 1, 333 * (id % 9), 'x', 'x' FROM products");
        // Options on every fourth product, one of each pair deleted on every eighth.
        exec("INSERT INTO product_variants (uuid, product_id, is_default, option1_value, cost_paisa, deleted_at, "
             "created_at, updated_at) SELECT 'v' || id || k, id, 0, 'S' || k, 777 + k, "
             "CASE WHEN id % 8 = 0 AND k = 2 THEN 'x' END, 'x', 'x' "
             "FROM products, (SELECT 1 AS k UNION ALL SELECT 2) WHERE id % 4 = 0");
        exec("INSERT INTO batches (id, uuid, variant_id, batch_no, cost_paisa, created_at, updated_at) "
             "SELECT 500 + id, 'b' || id, id, 'L' || id, 10, 'x', 'x' FROM product_variants WHERE id % 5 = 1");
        // Levels from -3.5 to +4.5 units (1,499 milli-units on some, for the rounding), none on
        // every eleventh variant, a second warehouse's on every third, a batch's on every fifth.
        exec("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, damaged_milli, updated_at) "
             "SELECT id, (SELECT id FROM warehouses WHERE is_default = 1), (id % 9 - 4) * 1000 + "
             "CASE WHEN id % 2 = 0 THEN 499 ELSE 0 END, id % 3 * 1000, 'x' FROM product_variants WHERE id % 11 <> 0");
        exec("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) "
             "SELECT id, 90, 2000 - (id % 4) * 1500, 'x' FROM product_variants WHERE id % 3 = 0");
        exec("INSERT INTO stock_levels (variant_id, warehouse_id, batch_id, qty_milli, updated_at) "
             "SELECT variant_id, 90, id, -1000, 'x' FROM batches");
    }

    void expect_same_as_sql(const std::string& when) { expect_same_as_sql(*state->lock_db(), when); }

    void expect_same_as_sql(db::Db& db, const std::string& when) { expect_stock_figures_as_counted(db, when); }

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
        {
            auto conn = state->lock_db();
            auto tx = db::WriteTx::begin(*conn);
            ASSERT_TRUE(tx);
            for (const auto& sql : write.sql) ASSERT_TRUE(conn->exec(sql)) << sql;
            // Inside the transaction the figures are those of the uncommitted rows.
            expect_same_as_sql(*conn, std::string(write.name) + ", inside the transaction");
        }
    }
};

TEST_F(StockFiguresTest, kept_figures_are_the_statements_answers_after_each_kind_of_write) {
    const std::vector<Write> writes = {
        {"stock moved below zero and back",
         By::self,
         {"UPDATE stock_levels SET qty_milli = qty_milli - 5000 WHERE variant_id = 2",
          "UPDATE stock_levels SET qty_milli = qty_milli + 9000 WHERE variant_id = 9"}},
        {"a first level and a deleted one",
         By::self,
         {"INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) VALUES (11, 90, -250, 'x')",
          "DELETE FROM stock_levels WHERE variant_id = 13"}},
        {"a level moved to another variant",
         By::self,
         {"UPDATE stock_levels SET variant_id = 22 WHERE variant_id = 14 AND warehouse_id = 90"}},
        {"reorder points, activity, deletion and kind changed",
         By::self,
         {"UPDATE products SET reorder_point_milli = 9000 WHERE id IN (1, 2, 3)",
          "UPDATE products SET is_active = 0 WHERE id = 4", "UPDATE products SET is_active = 1 WHERE id = 8",
          "UPDATE products SET deleted_at = 'x' WHERE id = 9", "UPDATE products SET kind = 'service' WHERE id = 10"}},
        {"a variant's cost changed and one deleted",
         By::self,
         {"UPDATE product_variants SET cost_paisa = 123457 WHERE id = 5",
          "UPDATE product_variants SET deleted_at = 'x' WHERE id = 61"}},
        {"new product with a level",
         By::self,
         {"INSERT INTO products (id, uuid, name, unit_id, reorder_point_milli, created_at, updated_at) "
          "VALUES (100, 'p100', 'New', 1, 5000, 'x', 'x')",
          "INSERT INTO product_variants (id, uuid, product_id, is_default, cost_paisa, created_at, updated_at) "
          "VALUES (1000, 'd100', 100, 1, 50, 'x', 'x')",
          "INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) VALUES (1000, 90, 4999, 'x')"}},
        {"rolled back stock, reorder point and cost",
         By::rolled_back,
         {"UPDATE stock_levels SET qty_milli = -77000 WHERE variant_id = 15",
          "UPDATE products SET reorder_point_milli = 0 WHERE id = 1",
          "UPDATE product_variants SET cost_paisa = 1 WHERE id = 2"}},
        {"a cost whose value passes 64 bits, then back",
         By::self,
         {"UPDATE product_variants SET cost_paisa = 4000000000000000000 WHERE id = 5",
          "UPDATE product_variants SET cost_paisa = 100 WHERE id = 5"}},
        {"stock and products written by another connection",
         By::other,
         {"UPDATE stock_levels SET qty_milli = qty_milli - 1500", "UPDATE products SET is_active = 0 WHERE id = 1"}},
    };
    expect_same_as_sql("fresh");
    for (const Write& write : writes) {
        run_write(write);
        expect_same_as_sql(write.name);
    }
}

}  // namespace
}  // namespace tdm::testing
