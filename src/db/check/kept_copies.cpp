#include "db/check/kept_copies.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace tdm::db {

namespace {

// The recounts, each as the rows of its kept table would read if every figure were summed from
// scratch. exact_sum is NULL where a figure cannot be kept exactly, as the triggers mark it.
constexpr const char* kStockRecount =
    "SELECT COALESCE(SUM(counted AND active AND reorder_point_milli > 0 AND on_hand_milli <= reorder_point_milli), 0) "
    "AS low_stock, COALESCE(SUM(counted AND active AND on_hand_milli < 0), 0) AS below_zero, "
    "exact_sum(CASE WHEN counted AND on_hand_milli > 0 THEN (on_hand_milli * cost_paisa + 500) / 1000 ELSE 0 END) "
    "AS value_paisa, COALESCE(SUM(counted), 0) AS listed FROM stock_figure_variants";
constexpr const char* kDayRecount =
    "SELECT business_date, kind, product_id, variant_id, COUNT(*) AS lines, exact_sum(qty_milli) AS qty_milli, "
    "exact_sum(line_total_paisa) AS line_total_paisa, exact_sum(itemized_paisa) AS itemized_paisa, "
    "exact_sum(cost_paisa) AS cost_paisa, exact_sum(line_discount_paisa) AS line_discount_paisa "
    "FROM sales_line_day_parts GROUP BY business_date, kind, product_id, variant_id";
constexpr const char* kYearRecount =
    "SELECT substr(business_date, 1, 4) AS year, product_id, COUNT(*) AS lines, exact_sum(qty_milli) AS qty_milli, "
    "exact_sum(line_total_paisa) AS line_total_paisa, exact_sum(cost_paisa) AS cost_paisa "
    "FROM sales_line_day_parts GROUP BY substr(business_date, 1, 4), product_id";
constexpr const char* kWithoutVariants =
    "SELECT p.id FROM products p WHERE NOT EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = p.id)";

struct KeptTable {
    std::string_view name;
    std::string differs;  // one row, 1 when the table and its recount differ
    std::string rebuild;  // a batch that empties the table and fills it from the recount
};

std::string in_parentheses(std::string_view sql) { return "(" + std::string(sql) + ")"; }

const KeptTable kKeptTables[] = {
    {"stock_figures",
     "SELECT (SELECT COUNT(*) FROM stock_figures) <> 1 OR NOT EXISTS (SELECT 1 FROM stock_figures f, " +
         in_parentheses(kStockRecount) +
         " r WHERE f.id = 1 AND f.low_stock IS r.low_stock AND f.below_zero IS r.below_zero AND f.listed IS r.listed "
         "AND (f.value_exact IS 0 OR (f.value_exact IS 1 AND f.value_paisa IS r.value_paisa)))",
     "DELETE FROM stock_figures; INSERT INTO stock_figures (id, low_stock, below_zero, value_paisa, value_exact, listed) "
     "SELECT 1, low_stock, below_zero, COALESCE(value_paisa, 0), value_paisa IS NOT NULL, listed FROM " +
         in_parentheses(kStockRecount)},
    {"sales_line_days",
     "WITH r AS MATERIALIZED " + in_parentheses(kDayRecount) +
         " SELECT (SELECT COUNT(*) FROM r) <> (SELECT COUNT(*) FROM sales_line_days) OR EXISTS (SELECT 1 FROM r "
         "LEFT JOIN sales_line_days d ON d.business_date = r.business_date AND d.kind = r.kind "
         "AND d.product_id = r.product_id AND d.variant_id = r.variant_id "
         "WHERE d.lines IS NOT r.lines OR d.exact NOT IN (0, 1) OR (d.exact = 1 AND (d.qty_milli IS NOT r.qty_milli "
         "OR d.line_total_paisa IS NOT r.line_total_paisa OR d.itemized_paisa IS NOT r.itemized_paisa "
         "OR d.cost_paisa IS NOT r.cost_paisa OR d.line_discount_paisa IS NOT r.line_discount_paisa)))",
     "DELETE FROM sales_line_days; INSERT INTO sales_line_days (business_date, kind, product_id, variant_id, lines, "
     "qty_milli, line_total_paisa, itemized_paisa, cost_paisa, line_discount_paisa, exact) "
     "SELECT business_date, kind, product_id, variant_id, lines, COALESCE(qty_milli, 0), COALESCE(line_total_paisa, 0), "
     "COALESCE(itemized_paisa, 0), COALESCE(cost_paisa, 0), COALESCE(line_discount_paisa, 0), "
     "qty_milli IS NOT NULL AND line_total_paisa IS NOT NULL AND itemized_paisa IS NOT NULL "
     "AND cost_paisa IS NOT NULL AND line_discount_paisa IS NOT NULL FROM " +
         in_parentheses(kDayRecount)},
    {"sales_line_years",
     "WITH r AS MATERIALIZED " + in_parentheses(kYearRecount) +
         " SELECT (SELECT COUNT(*) FROM r) <> (SELECT COUNT(*) FROM sales_line_years) OR EXISTS (SELECT 1 FROM r "
         "LEFT JOIN sales_line_years y ON y.year = r.year AND y.product_id = r.product_id "
         "WHERE y.lines IS NOT r.lines OR y.exact NOT IN (0, 1) OR (y.exact = 1 AND (y.qty_milli IS NOT r.qty_milli "
         "OR y.line_total_paisa IS NOT r.line_total_paisa OR y.cost_paisa IS NOT r.cost_paisa)))",
     "DELETE FROM sales_line_years; INSERT INTO sales_line_years (year, product_id, lines, qty_milli, line_total_paisa, "
     "cost_paisa, exact) SELECT year, product_id, lines, COALESCE(qty_milli, 0), COALESCE(line_total_paisa, 0), "
     "COALESCE(cost_paisa, 0), qty_milli IS NOT NULL AND line_total_paisa IS NOT NULL AND cost_paisa IS NOT NULL "
     "FROM " +
         in_parentheses(kYearRecount)},
    {"products_without_variants",
     "SELECT EXISTS (SELECT 1 FROM products_without_variants w WHERE w.product_id NOT IN " +
         in_parentheses(kWithoutVariants) + ") OR EXISTS (" + kWithoutVariants +
         " AND NOT EXISTS (SELECT 1 FROM products_without_variants w WHERE w.product_id = p.id))",
     "DELETE FROM products_without_variants; INSERT INTO products_without_variants (product_id) " +
         std::string(kWithoutVariants)},
};

// Σ of whole numbers in 128 bits: NULL when a value is not an integer or the sum does not fit in
// 64 bits, where a kept figure is marked inexact; 0 for no rows.
struct ExactSum {
    __int128 sum;
    bool inexact;
};

void exact_sum_step(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(context, sizeof(ExactSum)));
    if (!s) {
        sqlite3_result_error_nomem(context);
    } else if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
        s->inexact = true;
    } else {
        s->sum += sqlite3_value_int64(argv[0]);
    }
}

void exact_sum_final(sqlite3_context* context) {
    const auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(context, 0));
    if (!s) {
        sqlite3_result_int64(context, 0);
    } else if (s->inexact || s->sum > std::numeric_limits<std::int64_t>::max() ||
               s->sum < std::numeric_limits<std::int64_t>::min()) {
        sqlite3_result_null(context);
    } else {
        sqlite3_result_int64(context, static_cast<std::int64_t>(s->sum));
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
    TRY(define_exact_sum(db));
    std::vector<std::string> stale;
    for (const KeptTable& table : kKeptTables) {
        if (TRY(db.query_int(table.differs)).value_or(1) != 0) stale.emplace_back(table.name);
    }
    return stale;
}

Result<void> rebuild_kept_tables(Db& db, const std::vector<std::string>& tables) {
    TRY(define_exact_sum(db));
    for (const KeptTable& table : kKeptTables) {
        if (std::find(tables.begin(), tables.end(), table.name) != tables.end()) TRY(db.exec(table.rebuild));
    }
    return {};
}

}  // namespace tdm::db
