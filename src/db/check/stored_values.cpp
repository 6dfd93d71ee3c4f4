#include "db/check/stored_values.h"

#include <sqlite3.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/entry_bounds.h"

namespace tdm::db {

namespace {

// A full-text index over an external content table, as the schema creates it.
struct FullTextIndex {
    std::string_view name;
    std::string_view content;
    std::string_view columns;  // the indexed columns, also read from the content table
};
constexpr FullTextIndex kFullTextIndexes[] = {
    {"products_fts", "products", "name, name_2, code"},
    {"customers_fts", "customers", "name, company_name"},
};
// The tables FTS5 keeps an index in, by their suffix to the index's name.
constexpr std::string_view kShadowSuffixes[] = {"_data", "_idx", "_docsize", "_config"};
// The copies' names in the temporary database, never those of the main one.
constexpr std::string_view kCopyPrefix = "check_";

// A column whose amounts are bounded when entered.
struct Bound {
    std::string_view table;
    std::string_view column;
    std::int64_t largest;  // either sign
};
constexpr Bound kBounds[] = {
    {"customer_payments", "amount_paisa", money::kLargestEntryPaisa},
    {"customer_opening_balances", "amount_paisa", money::kLargestEntryPaisa},
    {"supplier_payments", "amount_paisa", money::kLargestEntryPaisa},
    {"expenses", "amount_paisa", money::kLargestEntryPaisa},
    {"revenues", "amount_paisa", money::kLargestEntryPaisa},
    {"cash_book", "amount_paisa", money::kLargestEntryPaisa},
};

std::string in_quotes(std::string_view text, char quote = '"') {
    std::string out(1, quote);
    for (char c : text) out += c == quote ? std::string(2, c) : std::string(1, c);
    return out + quote;
}

std::string joined(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

// Runs `sql` and answers SQLite's code, so a caller can tell a fault found from a failure.
int run_raw(Db& db, const std::string& sql) { return sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, nullptr); }

Result<void> run_or_fail(Db& db, const std::string& sql) {
    if (int rc = run_raw(db, sql); rc != SQLITE_OK) return sqlite_error(rc, sqlite3_errmsg(db.handle()));
    return {};
}

void drop_copy(Db& db, const FullTextIndex& index) {
    run_raw(db, "DROP TABLE IF EXISTS temp." + in_quotes(joined(kCopyPrefix, index.name)));
    run_raw(db, "DROP VIEW IF EXISTS temp." + in_quotes(joined(kCopyPrefix, index.content)));
}

// Builds the index's copy in the temporary database, its stored pages as the file holds them and
// its content read through a view of the file's table, and runs the copy's integrity check there:
// FTS5 runs it only as a write, which a read-only connection refuses on the main database.
Result<std::optional<std::string>> copied_index_fault(Db& db, const FullTextIndex& index) {
    const std::string copy = joined(kCopyPrefix, index.name);
    const std::string content = joined(kCopyPrefix, index.content);
    drop_copy(db, index);
    TRY(run_or_fail(db, "CREATE TEMP VIEW " + in_quotes(content) + " AS SELECT id, " + std::string(index.columns) +
                            " FROM main." + in_quotes(index.content)));
    TRY(run_or_fail(db, "CREATE VIRTUAL TABLE temp." + in_quotes(copy) + " USING fts5(" + std::string(index.columns) +
                            ", content = " + in_quotes(content) + ", content_rowid = 'id', tokenize = 'trigram')"));
    for (std::string_view suffix : kShadowSuffixes) {
        const std::string target = "temp." + in_quotes(joined(copy, suffix));
        TRY(run_or_fail(db, "DELETE FROM " + target));
        TRY(run_or_fail(db, "INSERT INTO " + target + " SELECT * FROM main." + in_quotes(joined(index.name, suffix))));
    }
    const int rc = run_raw(db, "INSERT INTO temp." + in_quotes(copy) + " (" + in_quotes(copy) + ") VALUES ('integrity-check')");
    std::optional<std::string> fault;
    if (rc != SQLITE_OK) fault = std::string(index.name) + ": " + sqlite3_errmsg(db.handle());
    drop_copy(db, index);
    return fault;
}

// Defensive mode keeps shadow tables from ordinary writes, also those of the copy; it is off only
// while the copy is filled and checked, on a connection whose main database is read-only or the
// shop's own, and back as it was on every way out.
Result<std::optional<std::string>> full_text_fault(Db& db, const FullTextIndex& index) {
    int defensive = 0;
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    auto fault = copied_index_fault(db, index);
    if (!fault) drop_copy(db, index);
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, defensive, nullptr);
    return fault;
}

Result<std::optional<std::string>> foreign_key_fault(Db& db) {
    auto stmt = TRY(db.prepare("PRAGMA foreign_key_check"));
    if (!TRY(stmt.step())) return std::optional<std::string>();
    return std::optional<std::string>(stmt.get_text(0) + ": row " + stmt.get_text(1) + " points at a missing " +
                                      stmt.get_text(2) + " row");
}

struct Column {
    std::string name;
    std::string type;  // as declared, upper-case
};

Result<std::vector<std::string>> ordinary_tables(Db& db) {
    auto stmt = TRY(db.prepare(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name"));
    std::vector<std::string> out;
    while (TRY(stmt.step())) out.push_back(stmt.get_text(0));
    return out;
}

Result<std::vector<Column>> columns_of(Db& db, const std::string& table) {
    auto stmt = TRY(db.prepare("SELECT name, upper(type) FROM pragma_table_info(?1) ORDER BY cid"));
    stmt.bind_all(table);
    std::vector<Column> out;
    while (TRY(stmt.step())) out.push_back({stmt.get_text(0), stmt.get_text(1)});
    return out;
}

// The condition a row of `table` breaks for `column`, empty where the column's values are not
// judged (BLOB columns).
std::string broken_when(const std::string& table, const Column& column) {
    const std::string name = in_quotes(column.name);
    std::string condition;
    if (column.type == "INTEGER") condition = "typeof(" + name + ") NOT IN ('integer', 'null')";
    if (column.type == "TEXT") condition = "typeof(" + name + ") NOT IN ('text', 'null')";
    for (const Bound& bound : kBounds) {
        if (bound.table != table || bound.column != column.name) continue;
        const std::string largest = std::to_string(bound.largest);
        condition += " OR " + name + " > " + largest + " OR " + name + " < -" + largest;
    }
    return condition;
}

// One pass over the table: the first column, in declared order, that a row breaks.
Result<std::optional<std::string>> column_fault(Db& db, const std::string& table) {
    const auto columns = TRY(columns_of(db, table));
    std::string which = "CASE";
    for (const Column& column : columns) {
        const std::string condition = broken_when(table, column);
        if (!condition.empty()) which += " WHEN " + condition + " THEN " + in_quotes(column.name, '\'');
    }
    if (which == "CASE") return std::optional<std::string>();
    const std::string sql = "SELECT bad FROM (SELECT " + which + " END AS bad FROM main." + in_quotes(table) +
                            ") WHERE bad IS NOT NULL LIMIT 1";
    // Prepared here, not through the connection's cache of constant statements: each runs once.
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::optional<std::string> fault;
    if (rc == SQLITE_ROW) {
        fault = table + ": a value of the wrong type or out of range in " +
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    const std::string message = sqlite3_errmsg(db.handle());
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlite_error(rc, message);
    return fault;
}

}  // namespace

Result<std::optional<std::string>> stored_value_fault(Db& db) {
    for (const FullTextIndex& index : kFullTextIndexes) {
        if (auto fault = TRY(full_text_fault(db, index))) return fault;
    }
    if (auto fault = TRY(foreign_key_fault(db))) return fault;
    for (const std::string& table : TRY(ordinary_tables(db))) {
        if (auto fault = TRY(column_fault(db, table))) return fault;
    }
    return std::optional<std::string>();
}

}  // namespace tdm::db
