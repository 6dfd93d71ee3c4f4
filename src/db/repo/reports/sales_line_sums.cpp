/*
 * Builds the report statements that read invoice lines or product keys, steps through them and
 * collects the rows in native maps and vectors. The line readers share one pattern: prepare the
 * text with the filter bound, read each row's columns in the order the SELECT lists them, find the
 * row's group and add with a range check, so a sum that overflows ends the whole read with an
 * error. The key readers share the texts of product_keys_sql and weigh looking up some products
 * against one pass over the catalogue, using the largest product id as its size. Callers hold the
 * connection lock throughout.
 */
#include "db/repo/reports/sales_line_sums.h"

#include <algorithm>

#include "db/contracts.h"
#include "db/repo/reports/line_walk.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// One row per line: the key, then quantity, sales and cost.
std::string keyed_line_sql(const LineGrouping& grouping) {
    std::string sql = "SELECT ";
    sql += grouping.key;
    sql += ", it.qty_milli, it.line_total_paisa, ";
    sql += line_cost_sql();
    // The LEFT JOIN keeps lines without a product. Their p columns are NULL, so kProductFilter
    // drops them only once a category, brand or supplier restriction is set.
    sql += " FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id LEFT JOIN products p ON p.id = "
           "it.product_id ";
    // The grouping's joins come last because they refer to it, i and p, which must already be
    // joined.
    sql += grouping.join;
    sql += " WHERE ";
    sql += kInvoiceFilter;
    sql += " AND ";
    sql += kProductFilter;
    sql += " ";
    sql += grouping.extra;
    return sql;
}

std::string product_line_sql(LineWalk walk) {
    return sql_concat("SELECT it.product_id, it.qty_milli, it.line_total_paisa, ", line_cost_sql(), " FROM ",
                      invoice_lines_join(walk), " WHERE ", kInvoiceFilter);
}

std::string product_or_description_line_sql(LineWalk walk) {
    // The description is selected only where there is no product to group by; other lines carry
    // NULL there, which the reader ignores.
    return sql_concat("SELECT it.product_id, CASE WHEN it.product_id IS NULL THEN it.description END, it.qty_milli, "
                      "it.line_total_paisa, ",
                      line_cost_sql(), " FROM ", invoice_lines_join(walk), " WHERE ", kInvoiceFilter);
}

// Each text selects the product id first and ends inside its WHERE clause, so callers can append "
// AND p.id ..." to it. Keep anything such as ORDER BY out of these texts.
const std::string& product_keys_sql(ProductKey key) {
    static const std::string by_supplier = sql_concat("SELECT p.id, s.company_name FROM products p LEFT JOIN suppliers "
                                                      "s ON s.id = p.preferred_supplier_id WHERE ",
                                                      kProductFilter);
    // The inner join leaves out products without a tyre size, while the supplier text keeps
    // products without a supplier. Width 205, profile 55 and rim 16 give "205/55R16".
    static const std::string by_tyre_size =
        sql_concat("SELECT p.id, ts.width || '/' || ts.profile || 'R' || ts.rim FROM products p "
                   "JOIN tyre_specs ts ON ts.product_id = p.id WHERE ",
                   kProductFilter);
    // The name and the code apart, joined by read_key_row: a text made by SQL costs an allocation of
    // its own per product, a fifth of reading a large catalogue's keys.
    static const std::string by_name_and_code =
        sql_concat("SELECT p.id, p.name, p.code FROM products p WHERE ", kProductFilter);
    switch (key) {
        case ProductKey::preferred_supplier: return by_supplier;
        case ProductKey::tyre_size: return by_tyre_size;
        case ProductKey::name_and_code: return by_name_and_code;
    }
    return by_supplier;
}

// Looking one product's key up by its id costs about as much as reading this many products' keys
// in a pass over the catalogue.
constexpr std::int64_t kScanRowsPerLookup = 4;

Result<std::int64_t> largest_product_id(db::Db& db) {
    // MAX(id) of an empty table is NULL, hence the fallback to 0.
    return TRY(db.query_int("SELECT MAX(id) FROM products")).value_or(0);
}

Result<bool> few_beside_catalogue(db::Db& db, std::size_t products) {
    // With a largest id of 20000, 4999 products count as few (19996 < 20000) and 5000 do not. Gaps
    // in the ids make the catalogue look larger than it is, which shifts only the choice of
    // method.
    return static_cast<std::int64_t>(products) * kScanRowsPerLookup < TRY(largest_product_id(db));
}

// Each stored day row names one product at most, so a period with few rows sold few products. The
// rows are counted no further than `most`, which bounds the count's cost on a busy period.
Result<bool> few_stored_rows(db::Db& db, const ReportFilter& filter, std::int64_t most) {
    static const std::string sql =
        "SELECT COUNT(*) FROM (SELECT 1 FROM sales_line_days d WHERE d.business_date BETWEEN :from AND :to "
        "LIMIT :limit)";
    auto stmt = TRY(prepare_report(db, sql, filter, most));
    if (!TRY(stmt.step())) return AppError::database("sold products: no count");
    // The comparison is strict because a count equal to `most` may have been cut off by the limit.
    // When `most` is 0 the answer is therefore false, even for a period without rows.
    return stmt.get_int(0) < most;
}

// `name` made "name (code)", or left alone when the code is empty.
void add_code(std::string& name, const std::string& code) {
    if (code.empty()) return;
    // The 3 extra characters are " (" and ")": "Wheel" with code "W1" becomes "Wheel (W1)", 5 + 2
    // + 3 = 10.
    name.reserve(name.size() + code.size() + 3);
    name += " (";
    name += code;
    name += ')';
}

Result<ProductKeyRow> read_key_row(db::Stmt& stmt, ProductKey key) {
    db::RowReader r(stmt);
    ProductKeyRow row;
    row.productId = r.integer();
    if (key == ProductKey::name_and_code) {
        // The name is read in its own statement before the code, since each read takes the next
        // column.
        auto name = r.text();
        add_code(name, r.text());
        row.key = std::move(name);
    } else {
        row.key = r.opt_text();
    }
    TRY(r.done("report product keys"));
    return row;
}

// `most` bounds the rows (no more products than the largest id), so the vector is not grown by
// doubling, each time on fresh pages.
Result<std::vector<ProductKeyRow>> read_key_rows(db::Stmt& stmt, ProductKey key, std::int64_t most) {
    std::vector<ProductKeyRow> rows;
    // A negative bound cast to size_t would ask for an enormous reservation, so it is raised to 0
    // first.
    rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(most, 0)));
    while (TRY(stmt.step())) rows.push_back(TRY(read_key_row(stmt, key)));
    return rows;
}

}  // namespace

Result<KeyedLineSums> line_sums_by_key(db::Db& db, const ReportFilter& filter, const LineGrouping& grouping) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(prepare_report(db, keyed_line_sql(grouping), filter));
    KeyedLineSums groups;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        auto key = r.opt_text();
        // Braced initialisers are evaluated left to right, which ties the three reads to the
        // column order quantity, sales, cost. Parentheses would not guarantee that order.
        const LineSums line{r.opt_integer().value_or(0), r.opt_integer().value_or(0), r.opt_integer().value_or(0)};
        TRY(r.done("report lines by key"));
        if (!add_within_range(groups[std::move(key)], line)) return AppError::database("report: integer overflow");
    }
    return groups;
}

Result<ProductLineSums> line_sums_per_product(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    static const WalkSql sql = sql_for_walks(&product_line_sql);
    auto stmt = TRY(prepare_report(db, TRY(walk_sql(db, filter, sql)), filter));
    ProductLineSums sums;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const auto product = r.opt_integer();
        const LineSums line{r.integer(), r.integer(), r.integer()};
        TRY(r.done("report lines per product"));
        LineSums* into = nullptr;
        if (product) {
            into = &sums.byProduct[*product];
        } else {
            // Created at the first line without a product, so that an empty value means no such
            // lines, as distinct from lines that sum to zero.
            if (!sums.withoutProduct) sums.withoutProduct = LineSums{};
            into = &*sums.withoutProduct;
        }
        if (!add_within_range(*into, line)) return db::sqlite_error(SQLITE_ERROR, "integer overflow");
    }
    return sums;
}

Result<ProductOrDescriptionLineSums> line_sums_per_product_or_description(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return line_sums_per_product_or_description(db, filter, TRY(choose_line_walk(db, filter)));
}

Result<ProductOrDescriptionLineSums> line_sums_per_product_or_description(db::Db& db, const ReportFilter& filter,
                                                                          LineWalk walk) {
    TDM_REQUIRES_LOCK(db);
    static const WalkSql sql = sql_for_walks(&product_or_description_line_sql);
    auto stmt = TRY(prepare_report(db, sql.of(walk), filter));
    ProductOrDescriptionLineSums sums;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const auto product = r.opt_integer();
        auto description = r.opt_text();
        const LineSums line{r.integer(), r.integer(), r.integer()};
        TRY(r.done("report lines per product or description"));
        // A NULL description shares the group of the empty one here, whereas line_sums_by_key
        // keeps the two apart.
        LineSums& into = product ? sums.byProduct.at(*product) : sums.byDescription[description.value_or("")];
        if (!add_within_range(into, line)) return db::sqlite_error(SQLITE_ERROR, "integer overflow");
    }
    return sums;
}

Result<std::vector<ProductKeyRow>> product_keys(db::Db& db, const ReportFilter& filter, ProductKey key) {
    TDM_REQUIRES_LOCK(db);
    const auto most = TRY(largest_product_id(db));
    auto stmt = TRY(prepare_report(db, product_keys_sql(key), filter));
    return read_key_rows(stmt, key, most);
}

Result<std::vector<ProductKeyRow>> product_keys_of(db::Db& db, const ReportFilter& filter, ProductKey key,
                                                   const std::vector<std::int64_t>& products) {
    TDM_REQUIRES_LOCK(db);
    // An empty list on a non-empty catalogue passes this test and returns no rows without a
    // lookup.
    if (!TRY(few_beside_catalogue(db, products.size()))) return product_keys(db, filter, key);
    // The file's locks taken once for all the lookups, not once for each.
    std::optional<db::ReadTx> one_read;
    // SQLite does not nest transactions, so one is begun only when the caller has none open. Held
    // in the optional, it lasts until the function returns, past the last lookup.
    if (!db.in_transaction()) one_read.emplace(TRY(db::ReadTx::begin(db)));
    const std::string one_product = product_keys_sql(key) + " AND p.id = :product";
    std::vector<ProductKeyRow> rows;
    rows.reserve(products.size());
    // A product that fails the filter or has no tyre size adds no row; an id listed twice adds its
    // row twice.
    for (const auto product : products) {
        auto stmt = TRY(prepare_product_report(db, one_product, filter, product));
        while (TRY(stmt.step())) rows.push_back(TRY(read_key_row(stmt, key)));
    }
    return rows;
}

Result<std::vector<ProductKeyRow>> sold_product_keys(db::Db& db, const ReportFilter& filter, ProductKey key) {
    TDM_REQUIRES_LOCK(db);
    // The same trade-off as few_beside_catalogue, turned into a row limit: a largest id of 20003
    // gives 5000, and one below 4 gives 0, which leads to the full pass.
    const auto most_lookups = TRY(largest_product_id(db)) / kScanRowsPerLookup;
    if (!TRY(few_stored_rows(db, filter, most_lookups))) return product_keys(db, filter, key);
    // IN yields a product once however many stored days, kinds or variants name it.
    const std::string sold = product_keys_sql(key) + " AND p.id IN (SELECT d.product_id FROM sales_line_days d"
                                                     " WHERE d.business_date BETWEEN :from AND :to)";
    auto stmt = TRY(prepare_report(db, sold, filter));
    // Fewer than most_lookups stored rows were counted and each names at most one product, so the
    // reservation covers the result.
    return read_key_rows(stmt, key, most_lookups);
}

}  // namespace tdm::repo
