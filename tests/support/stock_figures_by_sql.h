// The whole shop's stock figures counted from scratch, one statement over every variant: what the
// stored figures (db/repo/reports/stock_figures.h) must always equal.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "db/repo/reports/dashboard.h"
#include "db/repo/reports/period_summary_sums.h"
#include "db/row_reader.h"

namespace tdm::testing {

// Recounts the low-stock, below-zero and stock-value figures from the stock_levels rows and
// compares them with what the repository functions answer. The helper checks the two attention
// counts first and the value second, and `when` labels each failure with the caller's step. A
// variant without stock_levels rows counts as quantity 0, so with a reorder point of 5000 it is
// low on stock but not below zero. A failed ASSERT leaves only the helper, and the calling test
// carries on.
inline constexpr const char* kAttentionBySql =
    "SELECT COALESCE(SUM(rp > 0 AND q <= rp), 0), COALESCE(SUM(q < 0), 0) FROM ("
    "SELECT COALESCE((SELECT SUM(qty_milli) FROM stock_levels s WHERE s.variant_id = v.id), 0) AS q, "
    "p.reorder_point_milli AS rp FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE p.kind = 'stock' AND p.is_active = 1 AND p.deleted_at IS NULL AND v.deleted_at IS NULL)";
// Inactive products stay in this sum, though the attention counts leave them out. A variant at or
// below zero adds 0, so an oversold one never lowers the total.
inline constexpr const char* kStockValueBySql =
    "SELECT SUM(CASE WHEN q > 0 THEN round_milli((q), (cost)) ELSE 0 END) FROM (SELECT v.cost_paisa AS cost, "
    "COALESCE((SELECT SUM(qty_milli) FROM stock_levels s WHERE s.variant_id = v.id), 0) AS q "
    "FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE p.kind = 'stock' AND p.deleted_at IS NULL AND v.deleted_at IS NULL)";

// The dashboard's attention counts and the summary's stock value against the statements'.
inline void expect_stock_figures_as_counted(db::Db& db, const std::string& when) {
    const auto attention = repo::stock_attention(db);
    ASSERT_TRUE(attention) << when << ": " << attention.error().display();
    auto st = db.prepare(kAttentionBySql);
    ASSERT_TRUE(st && *st->step()) << when;
    db::RowReader r(*st);
    // The reader hands out columns in select order, so low stock must be read before below zero.
    EXPECT_EQ(attention->lowStock, r.integer()) << when << ": low stock";
    EXPECT_EQ(attention->belowZero, r.integer()) << when << ": below zero";

    const auto value = repo::stock_value_now(db, repo::ReportFilter{});
    const auto by_sql = repo::query_int(db, kStockValueBySql, repo::ReportFilter{});
    ASSERT_TRUE(value && by_sql) << when;
    EXPECT_EQ(*value, *by_sql) << when << ": stock value";
}

}  // namespace tdm::testing
