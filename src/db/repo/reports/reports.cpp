/*
 * Prepares report statements, binds the report filter to them and gathers their results as sums,
 * id sets or line groups. ReportSqlState, kept in the connection's row cache, holds what outlasts
 * one statement: the registration of the SQL functions and the parameter indexes of each text.
 * prepare_report must register the functions before it looks at the text, and the query helpers
 * all go through it. Line groups do not travel in result rows: the SQL aggregate adds into a
 * collector that query_line_groups installs for the run and empties afterwards.
 */
#include "db/repo/reports/reports.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// The filter's eight names, then the row limit of a first-rows statement and the product of a
// one-product statement.
constexpr std::array<const char*, 10> kParameterNames = {":from",     ":to",    ":customer", ":user",  ":staff",
                                                         ":category", ":brand", ":supplier", ":limit", ":product"};
// These are positions in kParameterNames. prepare_report binds slots 0 to 7 by number, so
// reordering the names means changing these constants and its bind calls too.
constexpr std::size_t kLimitParameter = 8;
constexpr std::size_t kProductParameter = 9;
using ParameterIndexes = std::array<int, kParameterNames.size()>;

// The groups line_groups is adding lines into, while query_line_groups runs its statement.
class LineGroupCollector {
public:
    // Adds the line in line_groups' arguments; false when a sum passes 64 bits.
    bool add(sqlite3_value** argv);
    LineGroups take();

private:
    // A missing product or variant is a key value of its own, so lines without a product are
    // grouped by kind instead of being lost or mixed with id 0.
    struct Key {
        std::size_t kind = 0;  // index into kinds_
        std::optional<std::int64_t> product;
        std::optional<std::int64_t> variant;
        bool operator==(const Key&) const = default;
    };
    // The multiplication makes the order of the parts count. A collision costs only time, since
    // equality decides whether two keys are one group.
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            const auto mix = [](std::size_t seed, std::size_t value) { return seed * 1000003u ^ value; };
            return mix(mix(key.kind, std::hash<std::optional<std::int64_t>>{}(key.product)),
                       std::hash<std::optional<std::int64_t>>{}(key.variant));
        }
    };
    struct Sums {
        std::int64_t lineTotal = 0;
        std::int64_t itemized = 0;
        std::int64_t cost = 0;
    };

    std::size_t kind_index(std::string_view kind);

    std::vector<std::string> kinds_;  // the few line kinds seen, in order of first sight
    std::int64_t lineDiscount_ = 0;
    std::unordered_map<Key, Sums, KeyHash> groups_;
};

// Per connection: whether the functions are registered, the collector line_groups adds into (set
// only while query_line_groups runs), and each report text's parameter indexes (0 for a name the
// text does not use), learnt once per text.
class ReportSqlState : public db::RowCache {
public:
    // Nothing held here depends on table contents, so a written row invalidates nothing.
    void row_written(std::string_view, std::int64_t) override {}

    bool functions_registered = false;
    LineGroupCollector* collecting = nullptr;
    std::unordered_map<std::string, ParameterIndexes> parameters;
};

// SQLite converts NULL to 0 when asked for an integer, so the type is tested first to keep a
// missing value apart from a real 0.
std::optional<std::int64_t> optional_int(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_NULL) return std::nullopt;
    return sqlite3_value_int64(value);
}

// A linear search suffices for a handful of kinds. Entries are only appended, so an index stored
// in a Key stays valid while the collector lives.
std::size_t LineGroupCollector::kind_index(std::string_view kind) {
    for (std::size_t n = 0; n < kinds_.size(); ++n) {
        if (kinds_[n] == kind) return n;
    }
    kinds_.emplace_back(kind);
    return kinds_.size() - 1;
}

// The arguments in kLineGroupsCall's order.
bool LineGroupCollector::add(sqlite3_value** argv) {
    // The text is fetched before its byte count, so the count measures that same text form. A NULL
    // kind becomes an empty string.
    const auto* kind_text = sqlite3_value_text(argv[0]);
    const std::string_view kind(kind_text ? reinterpret_cast<const char*>(kind_text) : "",
                                static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    auto& sums = groups_[Key{kind_index(kind), optional_int(argv[1]), optional_int(argv[2])}];
    const std::int64_t qty = sqlite3_value_int64(argv[3]);
    // A NULL fifth argument falls back to the quantity in the fourth. The sale quantity prices the
    // itemized discount below, while cost uses the other one.
    const std::int64_t sale_qty = optional_int(argv[4]).value_or(qty);
    const std::int64_t unit = sqlite3_value_int64(argv[5]);
    const std::int64_t charged = sqlite3_value_int64(argv[6]);
    // The builtins return true on overflow. Returning false then makes the whole statement fail,
    // so half-added sums never reach a caller.
    if (__builtin_add_overflow(lineDiscount_, sqlite3_value_int64(argv[8]), &lineDiscount_) ||
        __builtin_add_overflow(sums.lineTotal, sqlite3_value_int64(argv[9]), &sums.lineTotal)) {
        return false;
    }
    // Both amounts are rounded before subtracting, so the discount is the difference of two
    // rounded amounts. Quantity 500 at prices 2 and 1 gives 1 - 1 = 0, where rounding 500 times
    // the difference would give 1.
    if (unit != charged) {
        std::int64_t itemized = 0;
        if (__builtin_sub_overflow(round_milli(sale_qty, unit), round_milli(sale_qty, charged), &itemized) ||
            __builtin_add_overflow(sums.itemized, itemized, &sums.itemized)) {
            return false;
        }
    }
    // Same rule as line_cost_sql: kinds other than product carry no cost. The two must change
    // together.
    if (kind == "product" &&
        __builtin_add_overflow(sums.cost, round_milli(qty, sqlite3_value_int64(argv[7])), &sums.cost)) {
        return false;
    }
    return true;
}

// The groups come out in hash order, which means nothing; a caller that needs an order has to
// sort.
LineGroups LineGroupCollector::take() {
    LineGroups out;
    out.lineDiscountPaisa = lineDiscount_;
    out.groups.reserve(groups_.size());
    for (const auto& [key, sums] : groups_) {
        out.groups.push_back(
            LineGroup{kinds_[key.kind], key.product, key.variant, sums.lineTotal, sums.itemized, sums.cost});
    }
    return out;
}

// The user data is the connection's state and not a collector, because the registration outlives
// each run. An error set here ends the statement, and the caller's step reports it.
void line_groups_step(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* collector = static_cast<ReportSqlState*>(sqlite3_user_data(context))->collecting;
    if (!collector) {
        sqlite3_result_error(context, "line_groups is read through query_line_groups only", -1);
    } else if (!collector->add(argv)) {
        sqlite3_result_error(context, "integer overflow", -1);
    }
}

// The groups are taken from the collector; the aggregate's own value is NULL.
void line_groups_final(sqlite3_context* context) { sqlite3_result_null(context); }

// NULL in either argument gives NULL, as SQLite's own arithmetic does.
void round_milli_sql(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, round_milli(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1])));
}

// The flag is set only after both registrations succeed. If the second fails, the next call
// repeats both, and SQLite simply replaces the first.
Result<void> register_functions(db::Db& db, ReportSqlState& state) {
    if (state.functions_registered) return {};
    // round_milli depends on its arguments alone, so it may be marked deterministic. line_groups
    // writes into the collector and is registered without that mark.
    int rc = sqlite3_create_function_v2(db.handle(), "round_milli", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        &round_milli_sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return db::sqlite_error(rc, sqlite3_errmsg(db.handle()));
    rc = sqlite3_create_function_v2(db.handle(), "line_groups", 10, SQLITE_UTF8, &state, nullptr, &line_groups_step,
                                    &line_groups_final, nullptr);
    if (rc != SQLITE_OK) return db::sqlite_error(rc, sqlite3_errmsg(db.handle()));
    state.functions_registered = true;
    return {};
}

// SQLite's own named-parameter lookup on a private statement of the same text, so the indexes are
// exactly those of the cached statement.
Result<ParameterIndexes> parameter_indexes(db::Db& db, ReportSqlState& state, std::string_view sql) {
    auto found = state.parameters.find(std::string(sql));
    if (found != state.parameters.end()) return found->second;
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &probe, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(probe);
        return db::sqlite_error(rc, sqlite3_errmsg(db.handle()));
    }
    ParameterIndexes indexes{};
    for (std::size_t n = 0; n < kParameterNames.size(); ++n) {
        indexes[n] = sqlite3_bind_parameter_index(probe, kParameterNames[n]);
    }
    sqlite3_finalize(probe);
    state.parameters.emplace(std::string(sql), indexes);
    return indexes;
}

// SQLite numbers parameters from 1, so index 0 can stand for a name the text lacks. A restriction
// the statement does not mention is therefore skipped without an error.
template <typename T>
void bind_if_used(db::Stmt& stmt, int index, const T& value) {
    if (index > 0) stmt.bind(index, value);
}

// A report statement with one more value bound: the one of the parameter kParameterNames[slot].
Result<db::Stmt> prepare_report_with(db::Db& db, std::string_view sql, const ReportFilter& filter, std::size_t slot,
                                     std::int64_t value) {
    auto stmt = TRY(prepare_report(db, sql, filter));
    // prepare_report has already learnt this text, so the indexes come from the map without a
    // second probe.
    const auto indexes = TRY(parameter_indexes(db, db.row_cache<ReportSqlState>(), sql));
    bind_if_used(stmt, indexes[slot], value);
    return stmt;
}

}  // namespace

// Multiplies thousandths of a unit by a price per unit and rounds halves away from zero. Division
// truncates toward zero, so the half takes the product's sign: 2500 at 3 is 7500, plus 500, giving
// 8, and -2500 at 3 gives -8. The 128-bit product cannot overflow; the quotient must fit 64 bits.
std::int64_t round_milli(std::int64_t qty_milli, std::int64_t per_unit) {
    __int128 product = static_cast<__int128>(qty_milli) * per_unit;
    __int128 half = product >= 0 ? 500 : -500;
    return static_cast<std::int64_t>((product + half) / 1000);
}

// Both arguments are pasted in as SQL text. The inner parentheses let one of them be a scalar
// SELECT as well as a column or expression.
std::string rounded_product_sql(std::string_view qty_milli, std::string_view per_unit) {
    std::string sql = "round_milli((";
    sql += qty_milli;
    sql += "), (";
    sql += per_unit;
    sql += "))";
    return sql;
}

// The statement using this must alias its invoice lines `it`.
std::string line_cost_sql() {
    return "CASE WHEN it.kind = 'product' THEN " + rounded_product_sql("it.qty_milli", "it.cost_paisa") + " ELSE 0 END";
}

// With no product restriction set, every line passes, including those without a product. Once one
// is set, a NULL product_id matches no IN list, so such lines drop out.
std::string line_product_filter_sql() {
    return sql_concat("((:category IS NULL AND :brand IS NULL AND :supplier IS NULL) OR it.product_id IN "
                      "(SELECT p.id FROM products p WHERE ",
                      kProductFilter, "))");
}

Result<db::Stmt> prepare_report(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    auto& state = db.row_cache<ReportSqlState>();
    // SQLite resolves function names while preparing, so a text that calls round_milli or
    // line_groups would not compile before this.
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

Result<db::Stmt> prepare_report(db::Db& db, std::string_view sql, const ReportFilter& filter, std::int64_t limit) {
    TDM_REQUIRES_LOCK(db);
    return prepare_report_with(db, sql, filter, kLimitParameter, limit);
}

Result<db::Stmt> prepare_product_report(db::Db& db, std::string_view sql, const ReportFilter& filter,
                                        std::int64_t product) {
    TDM_REQUIRES_LOCK(db);
    return prepare_report_with(db, sql, filter, kProductParameter, product);
}

// Each row overwrites the one before, so a statement with several rows yields its last. No row at
// all yields an empty vector, which differs from a row of zeros.
Result<std::vector<std::int64_t>> query_int_row(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(prepare_report(db, sql, filter));
    std::vector<std::int64_t> values;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        values.clear();
        for (int col = 0; col < stmt.column_count(); ++col) values.push_back(r.opt_integer().value_or(0));
        TRY(r.done("report sums"));
    }
    return values;
}

// Takes the first column, and reads a statement without rows as 0.
Result<std::int64_t> query_int(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    auto values = TRY(query_int_row(db, sql, filter));
    return values.empty() ? 0 : values.front();
}

Result<LineGroups> query_line_groups(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(prepare_report(db, sql, filter));
    auto& state = db.row_cache<ReportSqlState>();
    LineGroupCollector collector;
    // The collector lives on this stack frame, so the pointer must be cleared before any return.
    // That is why the loop keeps the step's result instead of using TRY, which would leave early
    // with the pointer still set.
    state.collecting = &collector;
    Result<bool> stepped = true;
    while (stepped && *stepped) stepped = stmt.step();
    state.collecting = nullptr;
    // On a failed step the collector is discarded, so partial groups are never returned.
    if (!stepped) return stepped.error();
    return collector.take();
}

// Repeated ids collapse into one, so the statement needs no DISTINCT, and its row order is lost.
Result<std::unordered_set<std::int64_t>> query_id_set(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(prepare_report(db, sql, filter));
    std::unordered_set<std::int64_t> ids;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        ids.insert(r.integer());
        TRY(r.done("report ids"));
    }
    return ids;
}

}  // namespace tdm::repo
