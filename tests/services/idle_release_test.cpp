// The release of an idle spell drops what the counter keeps for its answers (the product line
// index, kept product rows, the stock list's order and stock sums): the next searches, stock list
// pages, low-stock lists and stock figures must answer exactly as before the drop, and a write
// made between the drop and the next use must be in those answers.
#include <gtest/gtest.h>

#include "commands/stock_shop.h"
#include "db/repo/reports/stock_figures.h"
#include "db/repo/stock/stock.h"
#include "db/repo/stock/stock_list_tables.h"
#include "db/search/product_line_index.h"
#include "db/search/products_search.h"
#include "db/search/stock_list_order.h"
#include "db/search/stock_totals.h"
#include "services/memory_release.h"

namespace tdm::testing {
namespace {

// Every answer the kept structures serve, as one comparable text.
struct Answers {
    std::string text;
    bool operator==(const Answers&) const = default;
};

void PrintTo(const Answers& a, std::ostream* os) { *os << a.text; }

class IdleRelease : public StockShop {
protected:
    std::int64_t oil = 0;

    void SetUp() override {
        StockShop::SetUp();
        oil = item({.name = "Oil Filter", .code = "OF-1", .cost = 250, .reorder_point = 5000});
        book(oil, 4000);
        const auto plug = item({.name = "spark plug", .code = "SP-1", .cost = 90, .reorder_point = 1000});
        book(plug, 7000);
        const auto pad = item({.name = "Brake Pad", .barcode = "BP123", .cost = 1200, .reorder_point = 2000});
        book(pad, -1000);
        item({.name = "OIL", .code = "OF-2", .product_active = false});
        for (int i = 0; i < 12; ++i) {
            book(item({.name = "Oil " + std::to_string(i % 4), .cost = 10 * i, .reorder_point = i * 500}), i * 300);
        }
    }

    static repo::StockFilter stock_filter(const std::string& q, bool low, bool negative) {
        return {q, std::nullopt, low, negative, 5, 0};
    }

    // The kept structures' answers: searches, stock list pages (low and below zero among them) and
    // the whole-shop stock figures.
    Answers kept_answers() {
        auto conn = state->lock_db();
        std::string text;
        for (const char* q : {"", "oil", "OIL fil", "o", "sp-1", "bp123", "zz"}) {
            for (bool inactive : {false, true}) {
                repo::ProductFilter f;
                f.q = q;
                f.includeInactive = inactive;
                auto page = repo::search_product_rows(*conn, f, true);
                EXPECT_TRUE(page);
                text += std::string("search '") + q + "' " + std::to_string(page->total) + ":";
                for (const auto& row : page->rows) text += " " + std::to_string(row.variantId) + "/" + row.name;
                text += "\n";
            }
        }
        for (const auto& f : stock_filters()) {
            auto page = repo::list_stock(*conn, f);
            EXPECT_TRUE(page);
            text += "stock '" + f.q + "' " + std::to_string(page->total) + ":";
            for (const auto& row : page->rows) text += " " + std::to_string(row.variantId);
            text += "\n";
        }
        auto figures = repo::stock_figures(*conn);
        EXPECT_TRUE(figures);
        text += "figures " + std::to_string(figures->lowStock) + " " + std::to_string(figures->belowZero) + " " +
                std::to_string(figures->valuePaisa.value_or(-1)) + "\n";
        return {text};
    }

    // The same pages from the tables alone, for the answers after a write.
    Answers table_answers() {
        auto conn = state->lock_db();
        std::string text;
        for (const char* q : {"", "oil", "OIL fil", "o", "sp-1", "bp123", "zz"}) {
            for (bool inactive : {false, true}) {
                repo::ProductFilter f;
                f.q = q;
                f.includeInactive = inactive;
                auto page = repo::search_product_rows_by_sql(*conn, f, true);
                EXPECT_TRUE(page);
                text += std::string("search '") + q + "' " + std::to_string(page->total) + ":";
                for (const auto& row : page->rows) text += " " + std::to_string(row.variantId) + "/" + row.name;
                text += "\n";
            }
        }
        for (const auto& f : stock_filters()) {
            auto ids = repo::stock_page_from_tables(*conn, f, clamp_paging(f.limit, f.offset));
            EXPECT_TRUE(ids);
            text += "stock '" + f.q + "' " + std::to_string(ids->total) + ":";
            for (std::int64_t id : ids->variant_ids) text += " " + std::to_string(id);
            text += "\n";
        }
        return {text};
    }

    static std::vector<repo::StockFilter> stock_filters() {
        return {stock_filter("", false, false), stock_filter("oil", false, false), stock_filter("", true, false),
                stock_filter("", false, true), stock_filter("", true, true)};
    }

    // Whether the product line index holds anything.
    bool index_held() {
        auto conn = state->lock_db();
        return conn->row_cache<repo::ProductLineIndex>().product_count() > 0;
    }
};

// The search's line index is kept through the drop: the counter's next search does not read the
// catalogue again.
TEST_F(IdleRelease, the_next_use_after_the_drop_answers_as_before_it) {
    const Answers before = kept_answers();
    ASSERT_TRUE(index_held());
    memory_release::release_all(*state);
    EXPECT_TRUE(index_held());
    EXPECT_EQ(kept_answers(), before);
}

TEST_F(IdleRelease, a_write_between_the_drop_and_the_next_use_is_in_its_answers) {
    const Answers before = kept_answers();
    memory_release::release_all(*state);
    exec("UPDATE products SET name = 'Aaa spark oil' WHERE id = " + std::to_string(product_of(oil)));
    book(oil, 9000);  // no longer low
    const Answers after = kept_answers();
    EXPECT_NE(after, before);
    // Without the figures line, which the tables' answers have no part for.
    Answers searched{after.text.substr(0, after.text.rfind("figures"))};
    EXPECT_EQ(searched, table_answers());
    auto conn = state->lock_db();
    auto figures = repo::stock_figures(*conn);
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->belowZero, 1);
}

// The dashboard's stock figures are stored: after the drop they cost no read of the kept stock
// list or its sums, which on a large catalogue is a pass over every variant.
TEST_F(IdleRelease, the_dashboard_after_the_drop_reads_neither_the_stock_list_nor_its_sums) {
    kept_answers();
    memory_release::release_all(*state);
    auto generations = [this] {
        auto conn = state->lock_db();
        return std::pair(conn->row_cache<repo::StockListOrder>().generation(),
                         conn->row_cache<repo::StockTotals>().generation());
    };
    const auto before = generations();
    ok("dashboard");
    ok("report_summary", {{"filter", {{"dateFrom", today()}, {"dateTo", today()}}}});
    EXPECT_EQ(generations(), before);
}

}  // namespace
}  // namespace tdm::testing
