// The kept stock list is sorted in native code; its order must be the one SQLite gives for
// ORDER BY p.name COLLATE NOCASE, v.id, for names that differ only in case, in letters beyond ASCII
// (which NOCASE does not fold), in punctuation and digits, and for one name shared by many variants.
#include <gtest/gtest.h>

#include "db/row_reader.h"
#include "db/search/stock_list_order.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

class StockListOrderTest : public ShopFixture {};

TEST_F(StockListOrderTest, kept_order_is_the_nocase_order_of_sql) {
    const char* names[] = {"oil",       "Oil",       "OIL ",    "öl",     "Öl",  "Zebra", "zebra",
                           "_under",    "[bracket",  "0 first", "Ärger",  "a",   "A",     "",
                           "brake PAD", "Brake pad", "éclair",  "Eclair", "oil", "~tilde"};
    std::int64_t n = 1;
    for (const char* name : names) {
        const std::int64_t id = insert("INSERT INTO products (uuid, name, unit_id, created_at, updated_at) "
                                       "VALUES ('p' || ?1, ?2, 1, 'x', 'x')",
                                       n, std::string(name));
        // Variant ids run against the product order, and every third product has two.
        insert("INSERT INTO product_variants (id, uuid, product_id, is_default, created_at, updated_at) "
               "VALUES (?1, 'd' || ?1, ?2, 1, 'x', 'x')",
               100000 - n, id);
        if (n % 3 == 0) {
            insert("INSERT INTO product_variants (id, uuid, product_id, is_default, option1_value, created_at, "
                   "updated_at) VALUES (?1, 'o' || ?1, ?2, 0, 'X', 'x', 'x')",
                   200000 - n, id);
        }
        ++n;
    }
    auto conn = state->lock_db();
    std::vector<std::int64_t> by_sql;
    auto st = conn->prepare(
        "SELECT v.id FROM product_variants v JOIN products p ON p.id = v.product_id WHERE p.deleted_at IS NULL "
        "AND v.deleted_at IS NULL AND p.kind = 'stock' ORDER BY p.name COLLATE NOCASE, v.id");
    ASSERT_TRUE(st);
    while (*st->step()) {
        db::RowReader r(*st);
        by_sql.push_back(r.integer());
    }
    const auto entries = conn->row_cache<repo::StockListOrder>().entries(*conn);
    ASSERT_TRUE(entries);
    std::vector<std::int64_t> kept;
    for (const auto& e : **entries) kept.push_back(e.variant_id);
    EXPECT_EQ(kept, by_sql);
}

}  // namespace
}  // namespace tdm::testing
