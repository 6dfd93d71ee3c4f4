#include "db/check/kept_copies.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "db/contracts.h"

namespace tdm::db {

namespace {

// The recounts, each as the rows of its kept table would read if every figure were summed from
// scratch. exact_sum is NULL where a figure cannot be kept exactly, as the triggers mark it. The
// variants' figures are those of the view stock_figure_variants, with the levels summed in one pass
// instead of once per variant (half the time over a million variants).
constexpr const char* kStockRecount =
    "SELECT COALESCE(SUM(counted AND active AND reorder_point_milli > 0 AND on_hand_milli <= reorder_point_milli), 0) "
    "AS low_stock, COALESCE(SUM(counted AND active AND on_hand_milli < 0), 0) AS below_zero, "
    "exact_sum(CASE WHEN counted AND on_hand_milli > 0 THEN (on_hand_milli * cost_paisa + 500) / 1000 ELSE 0 END) "
    "AS value_paisa, COALESCE(SUM(counted), 0) AS listed FROM (SELECT v.deleted_at IS NULL AND p.deleted_at IS NULL "
    "AND p.kind = 'stock' AS counted, p.is_active = 1 AS active, p.reorder_point_milli AS reorder_point_milli, "
    "v.cost_paisa AS cost_paisa, COALESCE(h.on_hand_milli, 0) AS on_hand_milli "
    "FROM product_variants v JOIN products p ON p.id = v.product_id LEFT JOIN (SELECT variant_id, "
    "SUM(qty_milli) AS on_hand_milli FROM stock_levels GROUP BY variant_id) h ON h.variant_id = v.id)";
constexpr const char* kDayRecount =
    "SELECT business_date, kind, product_id, variant_id, COUNT(*) AS lines, exact_sum(qty_milli) AS qty_milli, "
    "exact_sum(line_total_paisa) AS line_total_paisa, exact_sum(itemized_paisa) AS itemized_paisa, "
    "exact_sum(cost_paisa) AS cost_paisa, exact_sum(line_discount_paisa) AS line_discount_paisa "
    "FROM sales_line_day_parts GROUP BY business_date, kind, product_id, variant_id";
// The year rows summed from day rows `d` (one pass over the lines serves both): a day's figure
// that is not exact leaves its year's not exact.
constexpr const char* kYearsOfDays =
    "SELECT substr(business_date, 1, 4) AS year, product_id, SUM(lines) AS lines, exact_sum(qty_milli) AS qty_milli, "
    "exact_sum(line_total_paisa) AS line_total_paisa, exact_sum(cost_paisa) AS cost_paisa FROM d "
    "GROUP BY substr(business_date, 1, 4), product_id";
constexpr const char* kWithoutVariants =
    "SELECT p.id FROM products p WHERE NOT EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = p.id)";

std::string in_parentheses(std::string_view sql) { return "(" + std::string(sql) + ")"; }

// One statement answering one row: a flag per table, 1 where the table and its recount differ.
struct Comparison {
    std::string sql;
    std::vector<std::string_view> tables;
};

const Comparison kComparisons[] = {
    {"SELECT (SELECT COUNT(*) FROM stock_figures) <> 1 OR NOT EXISTS (SELECT 1 FROM stock_figures f, " +
         in_parentheses(kStockRecount) +
         " r WHERE f.id = 1 AND f.low_stock IS r.low_stock AND f.below_zero IS r.below_zero AND f.listed IS r.listed "
         "AND (f.value_exact IS 0 OR (f.value_exact IS 1 AND f.value_paisa IS r.value_paisa)))",
     {"stock_figures"}},
    {"WITH d AS MATERIALIZED " + in_parentheses(kDayRecount) + ", y AS MATERIALIZED " + in_parentheses(kYearsOfDays) +
         " SELECT (SELECT COUNT(*) FROM d) <> (SELECT COUNT(*) FROM sales_line_days) OR EXISTS (SELECT 1 FROM d "
         "LEFT JOIN sales_line_days s ON s.business_date = d.business_date AND s.kind = d.kind "
         "AND s.product_id = d.product_id AND s.variant_id = d.variant_id "
         "WHERE s.lines IS NOT d.lines OR s.exact NOT IN (0, 1) OR (s.exact = 1 AND (s.qty_milli IS NOT d.qty_milli "
         "OR s.line_total_paisa IS NOT d.line_total_paisa OR s.itemized_paisa IS NOT d.itemized_paisa "
         "OR s.cost_paisa IS NOT d.cost_paisa OR s.line_discount_paisa IS NOT d.line_discount_paisa))), "
         "(SELECT COUNT(*) FROM y) <> (SELECT COUNT(*) FROM sales_line_years) OR EXISTS (SELECT 1 FROM y "
         "LEFT JOIN sales_line_years s ON s.year = y.year AND s.product_id = y.product_id "
         "WHERE s.lines IS NOT y.lines OR s.exact NOT IN (0, 1) OR (s.exact = 1 AND (s.qty_milli IS NOT y.qty_milli "
         "OR s.line_total_paisa IS NOT y.line_total_paisa OR s.cost_paisa IS NOT y.cost_paisa)))",
     {"sales_line_days", "sales_line_years"}},
    {"SELECT EXISTS (SELECT 1 FROM products_without_variants w WHERE w.product_id NOT IN " +
         in_parentheses(kWithoutVariants) + ") OR EXISTS (" + kWithoutVariants +
         " AND NOT EXISTS (SELECT 1 FROM products_without_variants w WHERE w.product_id = p.id))",
     {"products_without_variants"}},
};

// Each kept table with the batch that empties it and fills it from the rows, in an order where a
// table made from another comes after it.
struct Rebuild {
    std::string_view table;
    std::string batch;
};

const Rebuild kRebuilds[] = {
    {"stock_figures",
     "DELETE FROM stock_figures; INSERT INTO stock_figures (id, low_stock, below_zero, value_paisa, value_exact, "
     "listed) "
     "SELECT 1, low_stock, below_zero, COALESCE(value_paisa, 0), value_paisa IS NOT NULL, listed FROM " +
         in_parentheses(kStockRecount)},
    {"sales_line_days",
     "DELETE FROM sales_line_days; INSERT INTO sales_line_days (business_date, kind, product_id, variant_id, lines, "
     "qty_milli, line_total_paisa, itemized_paisa, cost_paisa, line_discount_paisa, exact) "
     "SELECT business_date, kind, product_id, variant_id, lines, COALESCE(qty_milli, 0), COALESCE(line_total_paisa, "
     "0), "
     "COALESCE(itemized_paisa, 0), COALESCE(cost_paisa, 0), COALESCE(line_discount_paisa, 0), "
     "qty_milli IS NOT NULL AND line_total_paisa IS NOT NULL AND itemized_paisa IS NOT NULL "
     "AND cost_paisa IS NOT NULL AND line_discount_paisa IS NOT NULL FROM " +
         in_parentheses(kDayRecount)},
    // From the day rows, sound by now: those found sound, or just made again.
    {"sales_line_years",
     "DELETE FROM sales_line_years; WITH d AS (SELECT business_date, product_id, lines, "
     "CASE WHEN exact = 1 THEN qty_milli END AS qty_milli, CASE WHEN exact = 1 THEN line_total_paisa END "
     "AS line_total_paisa, CASE WHEN exact = 1 THEN cost_paisa END AS cost_paisa FROM sales_line_days) "
     "INSERT INTO sales_line_years (year, product_id, lines, qty_milli, line_total_paisa, cost_paisa, exact) "
     "SELECT year, product_id, lines, COALESCE(qty_milli, 0), COALESCE(line_total_paisa, 0), COALESCE(cost_paisa, 0), "
     "qty_milli IS NOT NULL AND line_total_paisa IS NOT NULL AND cost_paisa IS NOT NULL FROM " +
         in_parentheses(kYearsOfDays)},
    {"products_without_variants",
     "DELETE FROM products_without_variants; INSERT INTO products_without_variants (product_id) " +
         std::string(kWithoutVariants)},
};

// Σ of whole numbers in 128 bits: NULL when a value is not an integer or the sum does not fit in
// 64 bits, where a kept figure is marked inexact; 0 for no rows. SQLite's aggregate memory is only
// 8-byte aligned, so the 128-bit sum is kept as bytes and copied in and out.
struct ExactSum {
    unsigned char sum[sizeof(__int128)];
    bool inexact;
};

__int128 sum_of(const ExactSum& s) {
    __int128 sum;
    std::memcpy(&sum, s.sum, sizeof sum);
    return sum;
}

void exact_sum_step(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(context, sizeof(ExactSum)));
    if (!s) {
        sqlite3_result_error_nomem(context);
    } else if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
        s->inexact = true;
    } else {
        const __int128 sum = sum_of(*s) + sqlite3_value_int64(argv[0]);
        std::memcpy(s->sum, &sum, sizeof sum);
    }
}

void exact_sum_final(sqlite3_context* context) {
    const auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(context, 0));
    if (!s) {
        sqlite3_result_int64(context, 0);
        return;
    }
    const __int128 sum = sum_of(*s);
    if (s->inexact || sum > std::numeric_limits<std::int64_t>::max() ||
        sum < std::numeric_limits<std::int64_t>::min()) {
        sqlite3_result_null(context);
    } else {
        sqlite3_result_int64(context, static_cast<std::int64_t>(sum));
    }
}

// Defined once per connection: defining it again would expire every statement the connection keeps.
Result<void> define_exact_sum(Db& db) {
    sqlite3_stmt* probe = nullptr;
    const int found = sqlite3_prepare_v2(db.handle(), "SELECT exact_sum(1)", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (found == SQLITE_OK) return {};
    const int rc = sqlite3_create_function_v2(db.handle(), "exact_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              nullptr, &exact_sum_step, &exact_sum_final, nullptr);
    if (rc != SQLITE_OK) return sqlite_error(rc, sqlite3_errmsg(db.handle()));
    return {};
}

}  // namespace

Result<std::vector<std::string>> stale_kept_tables(Db& db) {
    TDM_REQUIRES_LOCK(db);
    TRY(define_exact_sum(db));
    std::vector<std::string> stale;
    for (const Comparison& comparison : kComparisons) {
        auto stmt = TRY(db.prepare(comparison.sql));
        if (!TRY(stmt.step())) return AppError::database("a kept table's comparison answered no row");
        for (std::size_t i = 0; i < comparison.tables.size(); ++i) {
            if (stmt.is_null(static_cast<int>(i)) || stmt.get_int(static_cast<int>(i)) != 0) {
                stale.emplace_back(comparison.tables[i]);
            }
        }
    }
    return stale;
}

Result<void> rebuild_kept_tables(Db& db, const std::vector<std::string>& tables) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(define_exact_sum(db));
    for (const Rebuild& rebuild : kRebuilds) {
        if (std::find(tables.begin(), tables.end(), rebuild.table) != tables.end()) TRY(db.exec(rebuild.batch));
    }
    return {};
}

}  // namespace tdm::db
