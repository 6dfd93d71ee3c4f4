// The in-memory line index must give exactly what the search's SQL gives: the same lines in the
// same order, the same total, for every text and page, and again after every kind of write to
// products and variants (including writes that roll back and writes still in a transaction).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "core/page.h"
#include "db/search/hits_lowest_name.h"
#include "db/search/product_line_index.h"
#include "db/search/products_search.h"
#include "db/search/search_words.h"
#include "support/held_reads.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using repo::ProductFilter;

constexpr const char* kNow = "2026-10-09T08:15:00.000Z";

// Names that tie, differ only in ASCII case, carry non-ASCII letters and share long prefixes, so
// the ordering is tested where it is hard.
const char* const kNames[] = {"Oil Filter Corolla",
                              "oil filter corolla",
                              "OIL FILTER COROLLA 2",
                              "Air Filter City",
                              "Brake Pad Front Civic",
                              "Brake Pad Rear Civic",
                              "Abc Oil 5W-30",
                              "Cab Oil 10W-40",
                              "Ölfilter Spezial",
                              "\xD9\x81\xD9\x84\xD9\xB9\xD8\xB1 oil",
                              "Zinc 5w 30",
                              "abc",
                              "Spark Plug BKR6E",
                              "Spark Plug BKR6E",
                              "Shell Helix HX7 5W-40",
                              "100% Cotton Rag_1"};

class ProductLineIndexTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        std::mt19937 rng(7);
        for (int n = 0; n < 120; ++n) add_product(rng, n);
        // Found by its code "ab" at rank 0 and, being "abc...", also by the prefix "ab".
        std::int64_t both = insert("INSERT INTO products (uuid, name, code, created_at, updated_at) VALUES ('both', "
                                   "'abc both', 'AB', ?1, ?1)",
                                   std::string(kNow));
        add_variant(both, true, true, false, "both");
    }

    // A product straight into the tables, with a default variant and sometimes more variants, in
    // every state a line can be in.
    void add_product(std::mt19937& rng, int n) {
        std::string name = kNames[rng() % std::size(kNames)];
        std::string code = rng() % 4 == 0 ? "AB" + std::to_string(n) : "P" + std::to_string(n);
        std::int64_t id =
            insert("INSERT INTO products (uuid, name, name_2, code, is_active, deleted_at, created_at, updated_at) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
                   "p" + std::to_string(n), name, n % 6 == 0 ? "Qz Filter " + std::to_string(n) : std::string(), code,
                   rng() % 8 != 0 ? 1 : 0, rng() % 10 == 0 ? std::optional<std::string>(kNow) : std::nullopt,
                   std::string(kNow));
        bool default_deleted = rng() % 15 == 0;
        add_variant(id, true, true, default_deleted, "b" + std::to_string(n));
        int others = rng() % 3 == 0 ? static_cast<int>(rng() % 4) : 0;
        for (int v = 0; v < others; ++v) {
            add_variant(id, false, rng() % 3 != 0, rng() % 5 == 0, "b" + std::to_string(n) + "-" + std::to_string(v));
        }
    }

    std::int64_t add_variant(std::int64_t product, bool is_default, bool active, bool deleted,
                             const std::string& barcode) {
        return insert("INSERT INTO product_variants (uuid, product_id, is_default, barcode, retail_price_paisa, "
                      "is_active, "
                      "deleted_at, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 100, ?5, ?6, ?7, ?7)",
                      "v" + barcode, product, is_default ? 1 : 0, barcode, active ? 1 : 0,
                      deleted ? std::optional<std::string>(kNow) : std::nullopt, std::string(kNow));
    }

    // The total and the lines' variant ids: a short text to show when the two ways differ.
    static std::string outline(const repo::ProductPage& page) {
        std::string text = std::to_string(page.total) + ":";
        for (const auto& row : page.rows) text += " " + std::to_string(row.variantId);
        return text;
    }
    static Json rows_json(const repo::ProductPage& page) {
        Json rows = Json::array();
        for (const auto& row : page.rows) rows.push_back(repo::wire_write(row));
        return rows;
    }

    struct Paging {
        std::optional<std::int64_t> limit, offset;
    };

    // Every text and page through both ways, compared.
    void expect_same_as_sql(const std::string& when) {
        expect_same_as_sql(when,
                           {"", "oil", "OIL fil", "ab", "o", "%", "_", "oi 5w", "P7", "b12", "AB8", "filter 5w",
                            "civic", "ÖL", "\xD9\x81\xD9\x84\xD9\xB9\xD8\xB1", "bkr6e", "spark plug", "zz-none", "100%",
                            "rag_", "%_", "p1", "a",
                            // short words beside a full-text word: in the name, the second name, the code
                            "oil qz", "OIL Qz f", "filter qz", "oil p1", "filter ab", "filter ö", "filter Ö", "oil zz"},
                           {{{}, {}}, {5, {}}, {5, 7}, {500, 3}, {3, 1000}, {2, 40}});
    }
    void expect_same_as_sql(const std::string& when, const std::vector<std::string>& texts,
                            const std::vector<Paging>& pagings, const std::vector<bool>& cost_views = {true}) {
        auto conn = state->lock_db();
        for (const auto& text : texts) {
            for (bool inactive : {false, true}) {
                for (const auto& paging : pagings) {
                    for (bool show_costs : cost_views) {
                        ProductFilter f;
                        f.q = text;
                        f.includeInactive = inactive;
                        f.limit = paging.limit;
                        f.offset = paging.offset;
                        auto indexed = repo::search_product_rows(*conn, f, show_costs);
                        auto by_sql = repo::search_product_rows_by_sql(*conn, f, show_costs);
                        std::string context = when + ": \"" + text + "\" inactive=" + std::to_string(inactive) +
                                              " limit=" + std::to_string(paging.limit.value_or(-1)) +
                                              " offset=" + std::to_string(paging.offset.value_or(-1)) +
                                              " costs=" + std::to_string(show_costs);
                        ASSERT_TRUE(indexed) << context << ": " << indexed.error().display();
                        ASSERT_TRUE(by_sql) << context << ": " << by_sql.error().display();
                        ASSERT_EQ(outline(*indexed), outline(*by_sql)) << context;
                        ASSERT_TRUE(rows_json(*indexed) == rows_json(*by_sql)) << context;
                    }
                }
            }
        }
    }
};

TEST_F(ProductLineIndexTest, gives_the_lines_and_order_of_the_sql_search) { expect_same_as_sql("fresh"); }

TEST_F(ProductLineIndexTest, follows_every_write_to_products_and_variants) {
    expect_same_as_sql("fresh");  // the index is loaded from here on

    // Renames of products that are listed: one to the front, two to one new name between the others.
    const std::string listed =
        "SELECT p.id FROM products p JOIN product_variants v ON v.product_id = p.id AND v.is_default = 1 "
        "AND v.deleted_at IS NULL WHERE p.deleted_at IS NULL AND p.is_active = 1 ORDER BY p.id";
    exec("UPDATE products SET name = 'aaa first now' WHERE id = (" + listed + " LIMIT 1)");
    exec("UPDATE products SET name = 'Mmm tied' WHERE id IN (" + listed + " LIMIT 2 OFFSET 1)");
    exec("UPDATE products SET code = 'ABX' WHERE id = 9");
    expect_same_as_sql("renamed");

    exec("UPDATE products SET is_active = 0 WHERE id IN (1, 2, 3)");
    exec("UPDATE products SET deleted_at = 'x' WHERE id = 4");
    exec("UPDATE product_variants SET is_active = 1 - is_active WHERE product_id BETWEEN 10 AND 30");
    exec("UPDATE product_variants SET deleted_at = 'x' WHERE id IN (SELECT id FROM product_variants WHERE is_default "
         "= 1 LIMIT 3)");
    expect_same_as_sql("switched off and deleted");

    std::int64_t fresh = insert("INSERT INTO products (uuid, name, code, created_at, updated_at) "
                                "VALUES ('new', 'Abc oil new', 'N1', 'x', 'x')");
    add_variant(fresh, true, true, false, "new-default");
    add_variant(fresh, false, true, false, "new-size");
    expect_same_as_sql("added");

    {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(conn->exec("UPDATE products SET name = 'zzz rolled back' WHERE id = 6"));
        // Inside the transaction the index declines, so the search sees the uncommitted name.
        ProductFilter f;
        f.q = "zzz rolled";
        auto page = repo::search_product_rows(*conn, f, true);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->total, repo::search_product_rows_by_sql(*conn, f, true)->total);
    }  // rolled back
    expect_same_as_sql("rolled back");

    exec("UPDATE product_variants SET retail_price_paisa = retail_price_paisa + 1");  // every row: read all again
    exec("UPDATE products SET name = upper(name) WHERE id % 2 = 0");
    expect_same_as_sql("bulk change");
}

// Before the index is in, a text whose words hit many products lists its first lines by walking
// every product in name order and testing it against the hits. Its answer must be the indexed
// one line for line and in total: names that tie or differ only in case, key hits that rank ahead
// (and are not listed again by name), inactive, deleted and variant lines, pages past the first
// and nothing found. Past its last walked line, or with a filter the walk cannot test, it declines.
TEST_F(ProductLineIndexTest, the_walk_in_name_order_lists_as_the_index_does) {
    exec("INSERT INTO tyre_specs (product_id, width, profile, rim, size_key) "
         "SELECT id, 185, 65, 15, '1856515' FROM products WHERE id % 9 = 0");
    exec("UPDATE products SET name = name || ' 185/65 R15' WHERE id % 6 = 0");
    exec("INSERT INTO part_numbers (product_id, kind, number, number_key, created_at) "
         "SELECT id, 'part', 'OIL-' || id, 'OIL' || id, 'x' FROM products WHERE id % 5 = 0");
    exec("UPDATE products SET code = 'FIL' WHERE id = 14");
    // Lines added to earlier products after the later ones: lines of equal names then interleave
    // by variant id across products, so a page that ends among them needs all of them read.
    for (std::int64_t product = 1; product <= 120; product += 3) {
        add_variant(product, false, true, false, "late-" + std::to_string(product));
    }
    // Products without a variant row list no line, whether they never had one or lost their last;
    // one given its first variant lists it. The count must tell each apart from a plain product.
    const auto bare_product = [&](const std::string& uuid, const std::string& name) {
        return insert("INSERT INTO products (uuid, name, code, created_at, updated_at) VALUES (?1, ?2, ?1, ?3, ?3)",
                      uuid, name, std::string(kNow));
    };
    bare_product("never", "Spark Plug BKR6E");
    const std::int64_t emptied = bare_product("emptied", "oil filter corolla");
    add_variant(emptied, true, true, false, "emptied");
    exec("DELETE FROM product_variants WHERE uuid = 'vemptied'");
    add_variant(bare_product("filled", "Spark Plug BKR6E"), true, true, false, "filled");
    const std::vector<std::string> texts = {"oil",   "OIL fil", "filter",     "filter 5w", "spark plug",
                                            "bkr6e", "civic",   "185/65 R15", "oil10",     "fil",
                                            "p11",   "100%",    "rag_",       "zz-none",   "a oil"};
    struct Case {
        std::optional<std::int64_t> limit, offset;
        bool walked;
    };
    const std::vector<Case> cases = {{{}, {}, true},  {5, {}, true},  {5, 7, true},     {3, 40, true},  {2, 60, true},
                                     {500, {}, true}, {1, 499, true}, {5, 1000, false}, {5, 496, false}};
    auto conn = state->lock_db();
    for (const auto& text : texts) {
        for (bool inactive : {false, true}) {
            for (const Case& c : cases) {
                ProductFilter f;
                f.q = text;
                f.includeInactive = inactive;
                f.limit = c.limit;
                f.offset = c.offset;
                const std::string context = "\"" + text + "\" inactive=" + std::to_string(inactive) +
                                            " limit=" + std::to_string(c.limit.value_or(-1)) +
                                            " offset=" + std::to_string(c.offset.value_or(-1));
                auto walked = repo::search_product_rows_by_name_walk(*conn, f, true);
                auto indexed = repo::search_product_rows(*conn, f, true);
                ASSERT_TRUE(walked) << context << ": " << walked.error().display();
                ASSERT_TRUE(indexed) << context << ": " << indexed.error().display();
                ASSERT_EQ(walked->has_value(), c.walked) << context;
                if (!*walked) continue;
                ASSERT_EQ(outline(**walked), outline(*indexed)) << context;
                ASSERT_TRUE(rows_json(**walked) == rows_json(*indexed)) << context;
            }
        }
    }
    ProductFilter category, kind, low, quick, fits;
    category.categoryId = 1;
    kind.kind = repo::ProductKind::stock;
    low.lowStock = true;
    quick.quickSale = true;
    fits.fits = repo::Fits{"Toyota", "", std::nullopt};
    for (ProductFilter* f : {&category, &kind, &low, &quick, &fits}) {
        f->q = "oil";
        auto walked = repo::search_product_rows_by_name_walk(*conn, *f, true);
        ASSERT_TRUE(walked);
        EXPECT_FALSE(walked->has_value()) << repo::wire_write(*f).dump();
    }
}

// The rows of listed lines are kept between searches: every table a row draws on must make a
// later search read them again, and so must a commit by another connection.
TEST_F(ProductLineIndexTest, rows_follow_writes_to_every_table_they_draw_on) {
    auto same = [this](const std::string& when) {
        expect_same_as_sql(when, {"", "oil", "ab"}, {{{}, {}}, {20, 100}}, {true, false});
    };
    same("fresh");
    exec("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) SELECT id, "
         "(SELECT id FROM warehouses WHERE is_default = 1), id * 10, 'x' FROM product_variants");
    same("stock added");
    exec("UPDATE stock_levels SET qty_milli = qty_milli + 1 WHERE variant_id % 3 = 0");
    same("stock changed");
    exec("INSERT INTO part_numbers (product_id, kind, number, number_key, created_at) SELECT id, "
         "CASE WHEN id % 2 = 0 THEN 'oem' ELSE 'part' END, 'N-' || id, 'N' || id, 'x' FROM products");
    exec("INSERT INTO part_numbers (product_id, kind, number, number_key, created_at) "
         "SELECT id, 'part', 'M-' || id, 'M' || id, 'x' FROM products WHERE id % 4 = 0");
    same("part numbers added");
    exec("INSERT INTO tyre_specs (product_id, width, profile, rim, size_key) "
         "SELECT id, 185, CASE WHEN id % 2 = 0 THEN 65 END, 15, '1856515' FROM products WHERE id % 3 = 0");
    same("tyre sizes added");
    exec("INSERT INTO categories (id, uuid, name, created_at, updated_at) VALUES (1, 'c1', 'Oils', 'x', 'x')");
    exec("INSERT INTO brands (id, uuid, name, created_at, updated_at) VALUES (1, 'b1', 'Shell', 'x', 'x')");
    exec("UPDATE products SET category_id = 1, brand_id = 1, unit_id = (SELECT id FROM units WHERE code = 'pcs'), "
         "sale_unit_id = (SELECT id FROM units WHERE code = 'case') WHERE id % 2 = 0");
    exec("INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, sellable, "
         "created_at, updated_at) SELECT 'uc' || id, id, sale_unit_id, unit_id, 12500, 1, 'x', 'x' FROM products "
         "WHERE sale_unit_id IS NOT NULL");
    same("category, brand, units and sale unit set");
    exec("UPDATE categories SET name = 'Engine oils'");
    same("category renamed");
    exec("UPDATE brands SET name = 'Shell Pakistan'");
    same("brand renamed");
    exec("UPDATE units SET is_fractional = 1 - is_fractional WHERE code = 'pcs'");
    same("unit changed");
    exec("UPDATE unit_conversions SET factor_milli = 6000 WHERE product_id IS NOT NULL");
    same("conversion changed");

    std::string file;
    {
        auto conn = state->lock_db();
        file = sqlite3_db_filename(conn->handle(), "main");
    }
    {
        auto other = db::Db::open(file);
        ASSERT_TRUE(other);
        ASSERT_TRUE((*other)->exec("UPDATE products SET name = 'aaa from elsewhere' WHERE id = 7; "
                                   "UPDATE stock_levels SET qty_milli = 5;"));
    }
    same("written by another connection");
}

// A catalogue large enough that the first search reads the whole index on connections of its own
// while it answers: first on an index of only the products its words hit (or by SQL), then on the
// whole index once that read is taken in. Every answer must be the SQL's, and so must those after
// writes made while the index was being read, by this connection or by another.
class LargeCatalogueIndexTest : public ProductLineIndexTest {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        // Names tie, differ only in case and hit "spark plug" more than ten thousand times.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 52000) "
             "INSERT INTO products (uuid, name, code, is_active, deleted_at, created_at, updated_at) "
             "SELECT 'lp' || i, CASE i % 5 WHEN 0 THEN 'Spark Plug ' || (i % 89) WHEN 1 THEN 'SPARK plug ' || (i % 7) "
             "WHEN 2 THEN 'Oil Filter ' || (i % 31) WHEN 3 THEN 'Shell Helix ' || (i % 13) ELSE 'brake pad' END, "
             "'P' || i, i % 11 <> 0, CASE WHEN i % 13 = 0 THEN 'x' END, 'x', 'x' FROM n");
        exec("INSERT INTO product_variants (uuid, product_id, is_default, barcode, retail_price_paisa, deleted_at, "
             "created_at, updated_at) SELECT 'ld' || id, id, 1, 'B' || id, 100, CASE WHEN id % 29 = 0 THEN 'x' END, "
             "'x', 'x' FROM products");
        exec("INSERT INTO product_variants (uuid, product_id, is_default, barcode, retail_price_paisa, is_active, "
             "created_at, updated_at) SELECT 'lv' || id || '-' || k, id, 0, 'B' || id || '-' || k, 100, k <> 3, 'x', "
             "'x' FROM products, (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3) WHERE id % 17 = 0");
    }

    void same(const std::string& when) {
        expect_same_as_sql(when,
                           {"spark plug", "plug 4", "spark p", "oil filter", "sh", "o", "s%h_", "p17", "%", "", "P1700",
                            "zz-none"},
                           {{{}, {}}, {7, 9990}});
    }

    void wait_for_read() {
        auto conn = state->lock_db();
        conn->row_cache<repo::ProductLineIndex>().wait_for_read();
    }
    bool reading() {
        auto conn = state->lock_db();
        return conn->row_cache<repo::ProductLineIndex>().reading();
    }
    std::string database_file() {
        auto conn = state->lock_db();
        return sqlite3_db_filename(conn->handle(), "main");
    }
    // A commit by another connection to the database file.
    void write_elsewhere(const std::string& sql) {
        auto other = db::Db::open(database_file());
        ASSERT_TRUE(other);
        ASSERT_TRUE((*other)->exec(sql));
    }
    // The first search of an index that must be read whole: it answers and starts the read.
    void first_search() {
        ProductFilter f;
        f.q = "spark plug";
        auto conn = state->lock_db();
        ASSERT_TRUE(repo::search_product_rows(*conn, f, true));
    }
};

TEST_F(LargeCatalogueIndexTest, answers_as_sql_while_the_index_is_read_and_after) {
    same("while read");
    wait_for_read();
    same("read");
}

// The whole read runs at lowered priority, so a busy computer can hold it back for seconds: a
// release must leave it, and the searches after it answer as SQL meanwhile. The reads here are
// held until the end (a release that waited for one would never return).
TEST_F(LargeCatalogueIndexTest, a_release_and_the_searches_after_it_never_wait_for_a_held_read) {
    HeldReads held;
    {
        auto conn = state->lock_db();
        auto& index = conn->row_cache<repo::ProductLineIndex>();
        index.release();
        index.hold_reads_apart(held.hold());
    }
    first_search();
    ASSERT_TRUE(reading());
    const auto release = [&] {
        auto conn = state->lock_db();
        conn->row_cache<repo::ProductLineIndex>().release();
    };
    release();
    EXPECT_FALSE(reading());
    same("after a release, with a read held");
    release();
    held.let_go();
    same("after the held reads were let go");
    wait_for_read();
    same("read");
}

// While the whole index is read, a short text is listed on the products whose name or code begins
// with it, found on the tables' indexes: they must be exactly those the statements' LIKE finds
// (ASCII letters folded, nothing else), none may be named below where the walk in name order
// begins, and the page and count must be the statements' own. "p17" hits over a thousand products
// by their code alone, whose names bound the walk; "p1" hits too many to read their names.
TEST_F(LargeCatalogueIndexTest, short_texts_searched_while_the_index_is_read_answer_as_sql) {
    exec("INSERT INTO products (id, uuid, name, code, created_at, updated_at) VALUES "  // ids the index has no slot for
         "(-5, 'below zero', 'shell below zero', 'N5', 'x', 'x'), (-6, 'dotted', 'Şhell dotted', 'n6', 'x', 'x'), "
         "(-7, 'accent', 'SHÉ lamp', 'N7', 'x', 'x'), (-8, 'code only', 'zebra', 'Sh-9', 'x', 'x')");
    {
        auto conn = state->lock_db();
        for (const char* prefix : {"sh", "SHÉ", "shé", "şh", "Şh", "p17", "p1", "sh-", "sPARK", "zz", "\U0010FFFF"}) {
            auto found = repo::ProductLineIndex::products_starting_with(*conn, prefix);
            ASSERT_TRUE(found);
            std::vector<std::int64_t> by_sql;
            std::string lowest_by_sql;
            auto stmt =
                conn->prepare("SELECT id, lower(name) FROM products WHERE name LIKE ?1 OR code LIKE ?1 ORDER BY id");
            stmt->bind(1, std::string(prefix) + "%");
            while (*stmt->step()) {
                by_sql.push_back(stmt->get_int(0));
                const std::string lowered = stmt->get_text(1);
                if (by_sql.size() == 1 || lowered < lowest_by_sql) lowest_by_sql = lowered;
            }
            EXPECT_EQ(found->ids, by_sql) << prefix;
            if (!by_sql.empty()) {
                EXPECT_LE(found->lowest_name, lowest_by_sql) << prefix;
            }
        }
    }
    exec("DELETE FROM products WHERE id < 0");
    for (const char* text : {"sh", "s%h_", "p17", "p1", "sh-", "spark", "%"}) {
        write_elsewhere("INSERT INTO app_meta (key, value) VALUES ('touched', 'x') "
                        "ON CONFLICT (key) DO UPDATE SET value = value || 'x'");
        first_search();
        ASSERT_TRUE(reading());
        expect_same_as_sql("while read", {text}, {{{}, {}}, {7, 9990}});
        wait_for_read();
    }
}

// A short text with no hit, one, a few spread through the name order (named from "aardvark" to
// "zzz", hit by their codes alone), and many of which only a few are listed (deleted ones named
// alike): while the whole index is read, the page and count must still be the statements' own.
// The read is held, so that every search here is answered without the index.
TEST_F(LargeCatalogueIndexTest, short_texts_with_few_hits_searched_while_the_index_is_read_answer_as_sql) {
    exec("INSERT INTO products (uuid, name, code, is_active, deleted_at, created_at, updated_at) VALUES "
         "('q1', 'aardvark oil', 'Q1', 1, NULL, 'x', 'x'), ('q2', 'Mmm middle', 'Q2', 0, NULL, 'x', 'x'), "
         "('q3', 'zzz last', 'q3', 1, NULL, 'x', 'x'), ('q4', 'ZZZ LAST', 'Q4', 1, 'x', 'x', 'x'), "
         "('k7', 'aa kilo', 'K7', 1, NULL, 'x', 'x'), ('jolly', 'Jolly', 'J-1', 1, NULL, 'x', 'x')");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
         "INSERT INTO products (uuid, name, code, deleted_at, created_at, updated_at) "
         "SELECT 'xy' || i, 'Xylo ' || (i % 3), 'X' || i, CASE WHEN i % 1000 <> 7 THEN 'x' END, 'x', 'x' FROM n");
    exec("INSERT INTO product_variants (uuid, product_id, is_default, barcode, retail_price_paisa, created_at, "
         "updated_at) SELECT 'fd' || id, id, 1, 'F' || id, 100, 'x', 'x' FROM products "
         "WHERE uuid IN ('q1', 'q2', 'q3', 'q4', 'k7', 'jolly') OR uuid GLOB 'xy*'");
    exec("INSERT INTO product_variants (uuid, product_id, is_default, barcode, retail_price_paisa, created_at, "
         "updated_at) SELECT 'fv' || id || k, id, 0, 'F' || id || k, 100, 'x', 'x' FROM products, "
         "(SELECT 'a' AS k UNION ALL SELECT 'b') WHERE uuid = 'q3'");
    HeldReads held;
    {
        auto conn = state->lock_db();
        auto& index = conn->row_cache<repo::ProductLineIndex>();
        index.release();
        index.hold_reads_apart(held.hold());
    }
    first_search();
    ASSERT_TRUE(reading());
    const std::vector<std::string> texts = {"qx", "jo", "k7", "q", "Q3", "q%", "xy"};
    const std::vector<Paging> pagings = {{{}, {}}, {2, 1}, {1, 2}, {7, 9990}};
    expect_same_as_sql("while read", texts, pagings);
    ASSERT_TRUE(reading());
    held.let_go();
    wait_for_read();
    expect_same_as_sql("read", texts, pagings);
}

// Keystrokes of a full-text word typed on, while the index is read: each walk may begin where the
// last one met its first hit, since a text typed on hits only what the shorter one hit. A product
// renamed below that place, by this connection or by another, must still be listed first.
TEST_F(LargeCatalogueIndexTest, a_word_typed_on_lists_as_sql_after_renames_below_the_last_walks_first_hit) {
    HeldReads held;
    {
        auto conn = state->lock_db();
        auto& index = conn->row_cache<repo::ProductLineIndex>();
        index.release();
        index.hold_reads_apart(held.hold());
    }
    first_search();
    ASSERT_TRUE(reading());
    const std::vector<Paging> pagings = {{{}, {}}, {3, 2}};
    const auto type = [&](const std::string& when) {
        expect_same_as_sql(when, {"plu", "plug", "PLUG", "spark plug", "spark plug 1", "lug", "plug 4"}, pagings);
    };
    type("typed");
    exec("UPDATE products SET name = 'aaa plug here' WHERE id = 35");
    type("after a rename here");
    write_elsewhere("UPDATE products SET name = 'AAA Plug elsewhere' WHERE id = 40");
    type("after a rename elsewhere");
    exec("UPDATE products SET name = 'spark plug again', deleted_at = NULL, is_active = 1 WHERE id = 35");
    type("after a rename back");
    ASSERT_TRUE(reading());
}

// A word typed first, while the index is read, walks from where the names that begin with it lie,
// when few other products are hit. No hit may have a lowered name below that place: names that
// begin with the word in any case, hits by the code or the second name alone named far below it, a
// name that begins with a letter the full-text index folds to the word's (the long s) and, for a
// word with a letter lower() does not fold ("ÄPFEL" sorts below "äpfel"), no place at all.
TEST_F(LargeCatalogueIndexTest, a_word_first_typed_walks_from_where_the_names_it_begins_lie) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10500) "
         "INSERT INTO products (uuid, name, code, created_at, updated_at) SELECT 'ap' || i, "
         "CASE i % 3 WHEN 0 THEN 'ÄPFEL ' || i WHEN 1 THEN 'äpfel ' || i ELSE 'Äpfelmus' END, 'A' || i, 'x', 'x' FROM "
         "n");
    exec("INSERT INTO products (uuid, name, name_2, code, created_at, updated_at) VALUES "
         "('by code', 'aaa by code', '', 'SHELL-7', 'x', 'x'), ('by name 2', 'Aab second', 'shell two', 'S2', 'x', "
         "'x'), "
         "('long s', '\u017Fhell long', '', 'S3', 'x', 'x'), ('inside', 'Zed Shell inside', '', 'S4', 'x', 'x')");
    exec("INSERT INTO product_variants (uuid, product_id, is_default, barcode, retail_price_paisa, created_at, "
         "updated_at) SELECT 'av' || id, id, 1, 'AV' || id, 100, 'x', 'x' FROM products WHERE uuid GLOB 'ap*' "
         "OR uuid IN ('by code', 'by name 2', 'long s', 'inside')");
    HeldReads held;
    {
        auto conn = state->lock_db();
        auto& index = conn->row_cache<repo::ProductLineIndex>();
        index.release();
        index.hold_reads_apart(held.hold());
        const auto lowest_by_sql = [&](const std::string& match) {
            return conn->query_text("SELECT min(lower(p.name)) FROM products_fts f JOIN products p ON p.id = f.rowid "
                                    "WHERE products_fts MATCH ?1",
                                    match);
        };
        struct Case {
            std::vector<std::string> words;
            std::string lowest;
        };
        for (const Case& c : {Case{{"spark"}, "spark"}, Case{{"SPARK", "plug"}, "plug"}, Case{{"shell"}, "aaa by code"},
                              Case{{"helix", "SHEll"}, "helix"}, Case{{"plug"}, ""}, Case{{"äpfel"}, ""},
                              Case{{"Äpfel"}, ""}, Case{{"zz-none"}, "zz-none"}}) {
            const auto lowest = repo::lowest_hit_name(*conn, c.words);
            ASSERT_TRUE(lowest) << lowest.error().display();
            EXPECT_EQ(*lowest, c.lowest) << c.words.front();
            std::string text;
            for (const auto& word : c.words) text += word + " ";
            const auto by_sql = lowest_by_sql(*repo::fts_match_query(text));
            ASSERT_TRUE(by_sql);
            if (*by_sql) {
                EXPECT_LE(*lowest, **by_sql) << c.words.front();
            }
        }
    }
    first_search();
    ASSERT_TRUE(reading());
    expect_same_as_sql("while read", {"spark", "SPARK pl", "shell", "Shell HELIX", "äpfel", "ÄPFEL", "pfel"},
                       {{{}, {}}, {3, 2}, {2, 10400}});
    ASSERT_TRUE(reading());
}

// The hits' slices open connections of their own while others close theirs: a connection closing
// holds the file's lock for a moment, and a slice opening then must wait for it, not fail.
TEST_F(LargeCatalogueIndexTest, scans_answer_while_other_connections_open_and_close) {
    const std::string file = database_file();
    std::atomic<bool> done = false;
    std::vector<std::thread> churning;
    for (int t = 0; t < 4; ++t) {
        churning.emplace_back([&] {
            while (!done) {
                auto other = db::Db::open(file);
                if (other) (void)(*other)->query_int("SELECT COUNT(*) FROM users");
            }
        });
    }
    int failed = 0;
    std::string first_failure;
    {
        auto conn = state->lock_db();
        auto hits = repo::ProductLineIndex::products_starting_with(*conn, "p");
        ASSERT_TRUE(hits);
        for (int n = 0; n < 40; ++n) {
            repo::ProductLineIndex hits_only;
            auto loaded = hits_only.load_products(*conn, hits->ids);
            if (!loaded && failed++ == 0) first_failure = loaded.error().display();
        }
    }
    done = true;
    for (auto& thread : churning) thread.join();
    EXPECT_EQ(failed, 0) << first_failure;
}

struct WritesDuringRead {
    const char* name;
    std::vector<std::string> writes;
};

const std::vector<WritesDuringRead>& writes_during_read() {
    static const std::vector<WritesDuringRead> cases = {
        {"renamed",
         {"UPDATE products SET name = 'aaa spark plug first' WHERE id = 500",
          "UPDATE products SET name = 'zzz moved' WHERE id = 505", "UPDATE products SET code = 'sh1' WHERE id = 7"}},
        {"switched off and deleted",
         {"UPDATE products SET is_active = 0 WHERE id BETWEEN 600 AND 650",
          "UPDATE products SET deleted_at = 'x' WHERE id = 1000",
          "UPDATE product_variants SET is_active = 0 WHERE product_id = 1700 AND is_default = 0",
          "UPDATE product_variants SET deleted_at = 'x' WHERE product_id = 1020 AND is_default = 1"}},
        {"added",
         {"INSERT INTO products (uuid, name, code, created_at, updated_at) "
          "VALUES (hex(randomblob(8)), 'Spark Plug new', 'N1', 'x', 'x')",
          "INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, created_at, "
          "updated_at) SELECT hex(randomblob(8)), MAX(id), 1, 100, 'x', 'x' FROM products",
          "INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, created_at, "
          "updated_at) SELECT hex(randomblob(8)), MAX(id), 0, 100, 'x', 'x' FROM products"}},
        {"too many to read one by one", {"UPDATE products SET name = 'aaa ' || name WHERE id % 40 = 0"}},
    };
    return cases;
}

// Each case on its own shop: one whole read of the large catalogue per case keeps each test short.
class LargeCatalogueWritesTest : public LargeCatalogueIndexTest,
                                 public ::testing::WithParamInterface<std::tuple<bool, std::size_t>> {};

TEST_P(LargeCatalogueWritesTest, writes_made_while_the_index_is_read_are_read_again) {
    // The writes land while the read runs, or (certainly after everything it read) once it has
    // finished but is not yet taken in.
    const auto [read_finished, index] = GetParam();
    const WritesDuringRead& c = writes_during_read().at(index);
    const std::string when = std::string(c.name) + (read_finished ? " after the read" : " during the read");
    SCOPED_TRACE(when);
    // Makes everything stale, so that the next search starts a whole read.
    write_elsewhere("INSERT INTO app_meta (key, value) VALUES ('touched', 'x') "
                    "ON CONFLICT (key) DO UPDATE SET value = value || 'x'");
    first_search();
    ASSERT_TRUE(reading());
    if (read_finished) wait_for_read();
    for (const auto& sql : c.writes) exec(sql);
    wait_for_read();
    same(when);
    wait_for_read();  // a read started again (too many changes) is taken in as well
    same(when + ", read again");
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeCatalogueWritesTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Range<std::size_t>(0, 4)));

// The idle release drops the index while its whole read may still run: the read is stopped and
// never taken in, a write made after the drop is in the next answers, and the next search reads
// the index again as the first one after start does.
TEST_F(LargeCatalogueIndexTest, a_release_during_the_read_drops_it_and_the_next_search_reads_again) {
    first_search();
    ASSERT_TRUE(reading());
    {
        auto conn = state->lock_db();
        auto& index = conn->row_cache<repo::ProductLineIndex>();
        index.release();
        EXPECT_FALSE(index.reading());
        EXPECT_EQ(index.product_count(), 0u);
    }
    exec("UPDATE products SET name = 'aaa spark plug after the drop' WHERE id = 40");
    same("released during the read");
    wait_for_read();
    same("read again after the release");
}

TEST_F(LargeCatalogueIndexTest, a_commit_by_another_connection_during_the_read_makes_it_start_again) {
    first_search();
    ASSERT_TRUE(reading());
    wait_for_read();  // finished, not yet taken in: it cannot have seen the commit
    write_elsewhere("UPDATE products SET name = 'aaa spark plug elsewhere' WHERE id = 35");
    same("written elsewhere");
    wait_for_read();
    same("written elsewhere, read again");
}

}  // namespace
}  // namespace tdm::testing
