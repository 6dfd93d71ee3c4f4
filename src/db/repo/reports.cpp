/*
 * Prepares report queries that share one set of named filter parameters, and supplies the rounding
 * they use both in C++ and in SQL. prepare_report registers round_milli on the connection, learns
 * which parameters the text uses, then binds just those from the filter. ReportSqlState keeps both
 * results per connection, so later calls with the same text skip the lookup. query_int_row and
 * query_int build on it for queries that return a single row of numbers.
 */
#include "db/repo/reports.h"

#include <array>
#include <string>
#include <unordered_map>

namespace tdm::repo {

namespace {

// The order is fixed: a name's position here is the slot that prepare_report reads when binding,
// so both must change together.
constexpr std::array<const char*, 8> kParameterNames = {":from",     ":to",    ":customer", ":user",
                                                        ":staff",    ":category", ":brand", ":supplier"};

// Per connection: whether round_milli is registered, and each report text's parameter indexes
// (0 for a name the text does not use), learnt once per text.
class ReportSqlState : public db::RowCache {
public:
    // Does nothing, because the cached state depends on the connection and the SQL texts, not on
    // table rows.
    void row_written(std::string_view, std::int64_t) override {}

    bool functions_registered = false;
    std::unordered_map<std::string, std::array<int, 8>> parameters;
};

void round_milli_sql(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, round_milli(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1])));
}

Result<void> register_functions(db::Db& db, ReportSqlState& state) {
    if (state.functions_registered) return {};
    int rc = sqlite3_create_function_v2(db.handle(), "round_milli", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        &round_milli_sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return db::sqlite_error(rc, sqlite3_errmsg(db.handle()));
    state.functions_registered = true;
    return {};
}

// SQLite's own named-parameter lookup on a private statement of the same text, so the indexes are
// exactly those of the cached statement.
Result<std::array<int, 8>> parameter_indexes(db::Db& db, ReportSqlState& state, std::string_view sql) {
    auto found = state.parameters.find(std::string(sql));
    if (found != state.parameters.end()) return found->second;
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &probe, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(probe);
        return db::sqlite_error(rc, sqlite3_errmsg(db.handle()));
    }
    std::array<int, 8> indexes{};
    for (std::size_t n = 0; n < kParameterNames.size(); ++n) {
        // A text that uses :from first and :to second gives 1, 2 and then six zeros.
        indexes[n] = sqlite3_bind_parameter_index(probe, kParameterNames[n]);
    }
    sqlite3_finalize(probe);
    state.parameters.emplace(std::string(sql), indexes);
    return indexes;
}

template <typename T>
void bind_if_used(db::Stmt& stmt, int index, const T& value) {
    // SQLite numbers parameters from 1 and rejects index 0, so names absent from the text must be
    // skipped.
    if (index > 0) stmt.bind(index, value);
}

}  // namespace

std::int64_t round_milli(std::int64_t qty_milli, std::int64_t per_unit) {
    // The product is formed in 128 bits because two 64-bit factors can overflow. Halves round away
    // from zero: 1500 x 333 = 499500, plus 500, divided by 1000 gives 500, and -1500 x 333 gives
    // -500. The quotient itself must fit in 64 bits.
    __int128 product = static_cast<__int128>(qty_milli) * per_unit;
    __int128 half = product >= 0 ? 500 : -500;
    return static_cast<std::int64_t>((product + half) / 1000);
}

std::string rounded_product_sql(std::string_view qty_milli, std::string_view per_unit) {
    std::string sql = "round_milli((";
    sql += qty_milli;
    sql += "), (";
    sql += per_unit;
    sql += "))";
    return sql;
}

std::string line_cost_sql() {
    return "CASE WHEN it.kind = 'product' THEN " + rounded_product_sql("it.qty_milli", "it.cost_paisa") + " ELSE 0 END";
}

std::string line_product_filter_sql() {
    // With no product filter set, lines without a product stay in. Once one is set, a NULL
    // product_id fails the IN test and the line drops out. The surrounding query must name its
    // line table it.
    return sql_concat("((:category IS NULL AND :brand IS NULL AND :supplier IS NULL) OR it.product_id IN "
                      "(SELECT p.id FROM products p WHERE ",
                      kProductFilter, "))");
}

Result<db::Stmt> prepare_report(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    auto& state = db.row_cache<ReportSqlState>();
    // Must come before the text is prepared: SQLite resolves function names while preparing, so a
    // query using round_milli would fail.
    TRY(register_functions(db, state));
    auto indexes = TRY(parameter_indexes(db, state, sql));
    auto stmt = TRY(db.prepare(sql));
    bind_if_used(stmt, indexes[0], filter.dateFrom);
    bind_if_used(stmt, indexes[1], filter.dateTo);
    bind_if_used(stmt, indexes[2], filter.customerId);
    bind_if_used(stmt, indexes[3], filter.userId);
    bind_if_used(stmt, indexes[4], filter.staffId);
    bind_if_used(stmt, indexes[5], filter.categoryId);
    bind_if_used(stmt, indexes[6], filter.brandId);
    bind_if_used(stmt, indexes[7], filter.supplierId);
    return stmt;
}

Result<std::vector<std::int64_t>> query_int_row(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    auto stmt = TRY(prepare_report(db, sql, filter));
    std::vector<std::int64_t> values;
    while (TRY(stmt.step())) {
        // Each row replaces the one before, so a query with several rows returns the last. NULL
        // becomes 0, and no row at all leaves the vector empty, which query_int turns into 0.
        values.assign(static_cast<std::size_t>(stmt.column_count()), 0);
        for (int col = 0; col < stmt.column_count(); ++col) {
            values[static_cast<std::size_t>(col)] = stmt.is_null(col) ? 0 : stmt.get_int(col);
        }
    }
    return values;
}

Result<std::int64_t> query_int(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    auto values = TRY(query_int_row(db, sql, filter));
    return values.empty() ? 0 : values.front();
}

}  // namespace tdm::repo
