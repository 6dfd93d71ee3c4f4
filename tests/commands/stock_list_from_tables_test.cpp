// A stock list page read straight from the tables (while the kept order is read apart) must be
// the page the kept order and sums give: the same variants in the same order and the same total,
// for every filter the list takes, on rows that differ only in case, share a name, have no stock,
// stock below zero or in another warehouse, several variants, or are deleted, inactive or not
// stock; and the list must answer the same before, during and after the read apart, a write made
// during the read included. The unfiltered page's stored count and the low-stock page's index
// must follow every write that adds a variant to the list or takes one out.
#include <gtest/gtest.h>

#include "commands/stock_shop.h"
#include "db/repo/stock/stock_list_tables.h"
#include "db/search/stock_list_order.h"
#include "db/search/stock_totals.h"
#include "services/memory_release.h"
#include "support/held_reads.h"

namespace tdm::testing {
namespace {

struct Listed {
    std::int64_t total = 0;
    std::vector<std::int64_t> ids;
    bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& l, std::ostream* os) {
    *os << "total " << l.total << ":";
    for (auto id : l.ids) *os << " " << id;
}

class StockListFromTables : public StockShop {
protected:
    std::int64_t second_wh = 0;

    // A product with a second variant; answers that variant.
    std::int64_t second_variant(std::int64_t first, const std::string& sku = "") {
        return insert("INSERT INTO product_variants (uuid, product_id, is_default, sku, option1_value, created_at, "
                      "updated_at) VALUES (?1, ?2, 0, ?3, 'B', 'x', 'x')",
                      uuid(), product_of(first), sku);
    }

    void awkward_shop() {
        second_wh = warehouse("Back");
        const auto oil = item({.name = "oil", .code = "OL-1", .reorder_point = 5000});
        book(oil, 5000);  // at its reorder point
        const auto oil_upper = item({.name = "OIL", .code = "ol-2", .reorder_point = 5000});
        book(oil_upper, 6000);
        book(oil_upper, -2000, second_wh);
        const auto oil_mixed = item({.name = "Oil", .sku = "OIL-SKU", .reorder_point = 1000});
        second_variant(oil_mixed, "oil-b");  // no stock at all
        book(oil_mixed, -1000);
        item({.name = "Oil", .code = "X", .reorder_point = 1, .product_active = false});
        item({.name = "Oil", .code = "Y", .variant_active = false});
        const auto gone = item({.name = "Oil gone"});
        exec("UPDATE products SET deleted_at = 'x' WHERE id = " + std::to_string(product_of(gone)));
        const auto gone_variant = second_variant(oil, "GONE");
        exec("UPDATE product_variants SET deleted_at = 'x' WHERE id = " + std::to_string(gone_variant));
        item({.name = "Oil change", .kind = "service"});
        const auto brake =
            item({.name = "Brake pad 50% off", .code = "BR-1", .barcode = "AbC123", .reorder_point = 3000});
        book(brake, 3001, second_wh);
        exec("UPDATE products SET name_2 = 'Bremse' WHERE id = " + std::to_string(product_of(brake)));
        const auto empty = item({.name = "", .code = "E", .reorder_point = -5});
        book(empty, -7000);
        for (int i = 0; i < 7; ++i) {
            const auto v = item({.name = "Zinc " + std::to_string(i % 3), .reorder_point = i * 1000});
            book(v, (i - 3) * 1000, i % 2 ? main_wh : second_wh);
            if (i % 3 == 0) second_variant(v);
        }
    }

    repo::StockFilter filter(const std::string& q, bool low, bool negative, std::optional<std::int64_t> wh,
                             std::int64_t limit, std::int64_t offset) {
        return {q, wh, low, negative, limit, offset};
    }

    Listed kept(const repo::StockFilter& f) {
        auto conn = state->lock_db();
        auto page = repo::list_stock(*conn, f);
        EXPECT_TRUE(page) << page.error().display();
        Listed out{page->total, {}};
        for (const auto& row : page->rows) out.ids.push_back(row.variantId);
        return out;
    }

    // The kept order and sums given back first, so read whole from the tables as they are now.
    Listed kept_afresh(const repo::StockFilter& f) {
        {
            auto conn = state->lock_db();
            conn->row_cache<repo::StockListOrder>().release();
            conn->row_cache<repo::StockTotals>().release();
        }
        return kept(f);
    }

    Listed from_tables(const repo::StockFilter& f) {
        auto conn = state->lock_db();
        auto page = repo::stock_page_from_tables(*conn, f, clamp_paging(f.limit, f.offset));
        EXPECT_TRUE(page) << page.error().display();
        return {page->total, page->variant_ids};
    }
};

TEST_F(StockListFromTables, a_page_from_the_tables_is_the_page_of_the_kept_order_and_sums) {
    awkward_shop();
    const std::optional<std::int64_t> all;
    struct Case {
        std::string q;
        bool low;
        bool negative;
        bool back_only;
        std::int64_t limit;
        std::int64_t offset;
    };
    const Case cases[] = {
        {"", false, false, false, 100, 0},        {"", false, false, false, 3, 0},
        {"", false, false, false, 3, 2},          {"", false, false, false, 4, 40},
        {"oil", false, false, false, 100, 0},     {"  OIL ", false, false, false, 2, 1},
        {"ol-1", false, false, false, 100, 0},    {"oil-b", false, false, false, 100, 0},
        {"oil-sku", false, false, false, 100, 0}, {"abc123", false, false, false, 100, 0},
        {"AbC123", false, false, false, 100, 0},  {"50%", false, false, false, 100, 0},
        {"_", false, false, false, 100, 0},       {"bremse", false, false, false, 100, 0},
        {"", true, false, false, 100, 0},         {"", true, false, true, 100, 0},
        {"", false, true, false, 100, 0},         {"", false, true, true, 100, 0},
        {"", true, true, false, 100, 0},          {"zinc", true, false, false, 2, 1},
        {"oil", false, true, true, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("q '" + c.q + "' low " + std::to_string(c.low) + " negative " + std::to_string(c.negative) +
                     " back " + std::to_string(c.back_only) + " limit " + std::to_string(c.limit) + " offset " +
                     std::to_string(c.offset));
        const auto f = filter(c.q, c.low, c.negative, c.back_only ? std::optional(second_wh) : all, c.limit, c.offset);
        EXPECT_EQ(from_tables(f), kept(f));
    }
}

TEST_F(StockListFromTables, the_list_answers_alike_before_during_and_after_the_kept_order_is_read_apart) {
    awkward_shop();
    const auto f = filter("", false, false, std::nullopt, 100, 0);
    const auto before = from_tables(f);
    {
        auto conn = state->lock_db();
        auto& order = conn->row_cache<repo::StockListOrder>();
        order.read_apart_above(0);
        auto ready = order.ready(*conn);
        ASSERT_TRUE(ready);
        EXPECT_FALSE(*ready);
        order.start_wanted_read();
    }
    EXPECT_EQ(kept(f), before);
    // A rename made while the read may still run is patched in when it is taken.
    const auto renamed = item({.name = "Aaa first"});
    exec("UPDATE products SET name = 'zzz last' WHERE id = " + std::to_string(product_of(renamed)));
    const auto after_write = from_tables(f);
    EXPECT_EQ(after_write.ids.back(), renamed);
    {
        auto conn = state->lock_db();
        ASSERT_TRUE(conn->row_cache<repo::StockListOrder>().entries(*conn));
        auto ready = conn->row_cache<repo::StockListOrder>().ready(*conn);
        ASSERT_TRUE(ready);
        EXPECT_TRUE(*ready);
    }
    EXPECT_EQ(kept(f), after_write);
    const auto searched = filter("oil", false, false, std::nullopt, 100, 0);
    EXPECT_EQ(kept(searched), from_tables(searched));
}

// Each write is checked against the list as the kept order and sums patch it, and as they are read
// whole again.
TEST_F(StockListFromTables, the_stored_count_and_the_indexes_follow_every_write_that_moves_a_variant) {
    awkward_shop();
    const auto oil = item({.name = "Oil filter", .reorder_point = 2000});
    book(oil, 1000);
    const auto spare = second_variant(oil, "OF-2");
    const auto service = item({.name = "Fitting", .kind = "service", .reorder_point = 1000});
    const auto product = [&](std::int64_t variant) { return std::to_string(product_of(variant)); };
    const std::string oil_p = product(oil), service_p = product(service), spare_v = std::to_string(spare);
    const std::string writes[] = {
        "UPDATE products SET kind = 'service' WHERE id = " + oil_p,
        "UPDATE products SET kind = 'stock' WHERE id = " + oil_p,
        "UPDATE products SET deleted_at = 'x' WHERE id = " + oil_p,
        "UPDATE products SET deleted_at = NULL WHERE id = " + oil_p,
        "UPDATE product_variants SET deleted_at = 'x' WHERE id = " + spare_v,
        "UPDATE product_variants SET deleted_at = NULL WHERE id = " + spare_v,
        "UPDATE product_variants SET product_id = " + service_p + " WHERE id = " + spare_v,
        "UPDATE products SET kind = 'stock' WHERE id = " + service_p,
        "UPDATE products SET reorder_point_milli = 0 WHERE id = " + oil_p,
        "UPDATE products SET reorder_point_milli = 2000 WHERE id = " + oil_p,
        "UPDATE stock_levels SET qty_milli = qty_milli + 5000 WHERE variant_id = " + std::to_string(oil),
        "UPDATE stock_levels SET variant_id = " + spare_v + " WHERE variant_id = " + std::to_string(oil),
        "DELETE FROM stock_levels WHERE variant_id = " + spare_v,
        "UPDATE products SET name = 'aaa first' WHERE id = " + service_p,
        "BEGIN; UPDATE products SET kind = 'service' WHERE id = " + service_p + "; ROLLBACK",
        "DELETE FROM product_variants WHERE id = " + spare_v,
    };
    const repo::StockFilter filters[] = {
        filter("", false, false, std::nullopt, 100, 0), filter("", false, false, std::nullopt, 3, 2),
        filter("", false, false, second_wh, 100, 0),    filter("", true, false, std::nullopt, 100, 0),
        filter("", true, false, second_wh, 2, 1),
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write);
        exec(write);
        for (const auto& f : filters) {
            SCOPED_TRACE("low " + std::to_string(f.lowStock) + " limit " + std::to_string(*f.limit));
            const auto patched = kept(f);
            EXPECT_EQ(from_tables(f), patched);
            EXPECT_EQ(kept_afresh(f), patched);
        }
    }
}

// The idle release drops the kept order while its read apart may still run: that read is never
// taken in, and the next list reads the order again with a write made after the drop in it.
TEST_F(StockListFromTables, a_release_during_the_read_apart_loses_no_write) {
    awkward_shop();
    const auto f = filter("", false, false, std::nullopt, 100, 0);
    {
        auto conn = state->lock_db();
        auto& order = conn->row_cache<repo::StockListOrder>();
        order.read_apart_above(0);
        ASSERT_TRUE(order.ready(*conn));
        order.start_wanted_read();
        order.release();
    }
    const auto renamed = item({.name = "Aaa first"});
    exec("UPDATE products SET name = 'zzz last' WHERE id = " + std::to_string(product_of(renamed)));
    const auto expected = from_tables(f);
    EXPECT_EQ(expected.ids.back(), renamed);
    EXPECT_EQ(kept(f), expected);  // from the tables again while the order is read apart once more
    {
        auto conn = state->lock_db();
        ASSERT_TRUE(conn->row_cache<repo::StockListOrder>().entries(*conn));
    }
    EXPECT_EQ(kept(f), expected);
    const auto low = filter("", true, false, std::nullopt, 100, 0);
    EXPECT_EQ(kept(low), from_tables(low));
}

// The read apart runs at lowered priority, so a busy computer can hold it back for seconds: the
// idle release, and a list that needs the kept order at once, must leave it and answer as the
// tables do. The reads here are held until the end (waiting for one would never return).
TEST_F(StockListFromTables, the_idle_release_and_the_kept_order_never_wait_for_a_held_read_apart) {
    awkward_shop();
    HeldReads held;
    {
        auto conn = state->lock_db();
        auto& order = conn->row_cache<repo::StockListOrder>();
        order.read_apart_above(0);
        order.hold_reads_apart(held.hold());
    }
    const auto f = filter("", false, false, std::nullopt, 100, 0);
    const auto expected = from_tables(f);
    EXPECT_EQ(kept(f), expected);  // from the tables, with a read apart started and held
    memory_release::release_all(*state);
    EXPECT_EQ(kept(f), expected);  // another read started and held
    {
        auto conn = state->lock_db();
        auto& order = conn->row_cache<repo::StockListOrder>();
        ASSERT_TRUE(order.entries(*conn));
        auto ready = order.ready(*conn);
        ASSERT_TRUE(ready);
        EXPECT_TRUE(*ready);
    }
    EXPECT_EQ(kept(f), expected);
    const auto low = filter("", true, false, std::nullopt, 100, 0);
    EXPECT_EQ(kept(low), from_tables(low));
}

}  // namespace
}  // namespace tdm::testing
