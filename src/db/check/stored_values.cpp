#include "db/check/stored_values.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <limits>
#include <string_view>
#include <vector>

#include "core/entry_bounds.h"
#include "db/check/backup_copy.h"
#include "db/check/sequence_numbers.h"
#include "db/contracts.h"
#include "util/thread_priority.h"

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
// The side connections a file is checked on at most.
constexpr std::size_t kMaxReaders = 8;
// The rows of a table whose columns are read as one part of the check.
constexpr std::int64_t kRowsPerSlice = 250'000;
constexpr std::int64_t kMostSlices = 8;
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
    {"invoices", "total_paisa", money::kLargestEntryPaisa},
    {"invoice_items", "unit_price_paisa", money::kLargestEntryPaisa},
    {"invoice_items", "line_total_paisa", money::kLargestEntryPaisa},
    {"invoice_payments", "amount_paisa", money::kLargestEntryPaisa},
    {"product_variants", "retail_price_paisa", money::kLargestEntryPaisa},
    {"product_variants", "discounted_price_paisa", money::kLargestEntryPaisa},
    {"product_variants", "cost_paisa", money::kLargestEntryPaisa},
    {"purchase_orders", "total_paisa", money::kLargestEntryPaisa},
};

std::string in_quotes(std::string_view text, char quote = '"') {
    std::string out(1, quote);
    for (char c : text) out += c == quote ? std::string(2, c) : std::string(1, c);
    return out + quote;
}

std::string joined(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

// Runs `sql` and answers SQLite's code, so a caller can tell a fault found from a failure.
int run_raw(Db& db, const std::string& sql) {
    return sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, nullptr);
}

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
    const int rc =
        run_raw(db, "INSERT INTO temp." + in_quotes(copy) + " (" + in_quotes(copy) + ") VALUES ('integrity-check')");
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
    // The copy is written only in the connection's own temporary database, never in the file.
    UncheckedWrites temporary_copy(db);
    auto fault = copied_index_fault(db, index);
    if (!fault) drop_copy(db, index);
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, defensive, nullptr);
    return fault;
}

// The first column of the first row `sql` answers; prepared here, not through the connection's
// cache of constant statements, since each of these runs once.
Result<std::optional<std::string>> first_text(Db& db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::optional<std::string> first;
    if (rc == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        first = text ? reinterpret_cast<const char*>(text) : "";
    }
    const std::string message = sqlite3_errmsg(db.handle());
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlite_error(rc, message);
    return first;
}

Result<std::optional<std::string>> foreign_key_fault(Db& db, const std::string& table) {
    if (!TRY(first_text(db, "PRAGMA foreign_key_check(" + in_quotes(table) + ")"))) return std::optional<std::string>();
    return std::optional<std::string>(table + ": a row points at a row that is not there");
}

struct Column {
    std::string name;
    std::string type;  // as declared, upper-case
};

Result<std::vector<std::string>> ordinary_tables(Db& db) {
    auto stmt =
        TRY(db.prepare("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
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
// A part of a table's rows by row id, both ends included; none for the whole table.
struct RowRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

Result<std::optional<std::string>> column_fault(Db& db, const std::string& table, std::optional<RowRange> rows) {
    const auto columns = TRY(columns_of(db, table));
    std::string which = "CASE";
    for (const Column& column : columns) {
        const std::string condition = broken_when(table, column);
        if (!condition.empty()) which += " WHEN " + condition + " THEN " + in_quotes(column.name, '\'');
    }
    if (which == "CASE") return std::optional<std::string>();
    std::string where;
    if (rows) where = " WHERE rowid BETWEEN " + std::to_string(rows->first) + " AND " + std::to_string(rows->last);
    const std::string sql = "SELECT bad FROM (SELECT " + which + " END AS bad FROM main." + in_quotes(table) + where +
                            ") WHERE bad IS NOT NULL LIMIT 1";
    const auto bad = TRY(first_text(db, sql));
    if (!bad) return std::optional<std::string>();
    return std::optional<std::string>(table + ": a value of the wrong type or out of range in " + *bad);
}

// One part of the check, and what it found.
struct Piece {
    enum class Kind { full_text, foreign_keys, columns, sequences } kind = Kind::columns;
    const FullTextIndex* index = nullptr;
    std::string table;
    std::int64_t rows = 0;          // the table's largest row id: enough to begin with the biggest
    std::optional<RowRange> range;  // for a part of a big table's columns
    std::optional<std::string> fault;
    std::optional<AppError> error;
};

std::int64_t largest_row_id(Db& db, const std::string& table) {
    auto largest = first_text(db, "SELECT max(rowid) FROM main." + in_quotes(table));
    // A table without row ids has none to read, and is begun last.
    return largest && *largest && !(*largest)->empty() ? std::stoll(**largest) : 0;
}

// The full-text indexes and the sequences first, then each table's foreign keys and columns, the biggest first.
Result<std::vector<Piece>> pieces_of(Db& db) {
    auto piece = [](Piece::Kind kind, const FullTextIndex* index, const std::string& table, std::int64_t rows) {
        Piece out;
        out.kind = kind;
        out.index = index;
        out.table = table;
        out.rows = rows;
        return out;
    };
    std::vector<Piece> pieces;
    for (const FullTextIndex& index : kFullTextIndexes) pieces.push_back(piece(Piece::Kind::full_text, &index, "", 0));
    pieces.push_back(piece(Piece::Kind::sequences, nullptr, "", 0));
    std::vector<Piece> per_table;
    for (const std::string& table : TRY(ordinary_tables(db))) {
        const std::int64_t rows = largest_row_id(db, table);
        per_table.push_back(piece(Piece::Kind::foreign_keys, nullptr, table, rows));
        // Reading every column of a big table is the longest part: its row ids are cut in a few
        // slices (row ids may be sparse, as those of full-text data are, so never more than a few).
        const std::int64_t slices = std::clamp<std::int64_t>(rows / kRowsPerSlice, 1, kMostSlices);
        const std::int64_t width = rows / slices + 1;
        for (std::int64_t i = 0; i < slices; ++i) {
            Piece slice = piece(Piece::Kind::columns, nullptr, table, rows);
            if (slices > 1) {
                const std::int64_t first = i == 0 ? std::numeric_limits<std::int64_t>::min() : i * width;
                const std::int64_t last =
                    i == slices - 1 ? std::numeric_limits<std::int64_t>::max() : (i + 1) * width - 1;
                slice.range = RowRange{first, last};
            }
            per_table.push_back(std::move(slice));
        }
    }
    std::stable_sort(per_table.begin(), per_table.end(),
                     [](const Piece& a, const Piece& b) { return a.rows > b.rows; });
    pieces.insert(pieces.end(), per_table.begin(), per_table.end());
    return pieces;
}

void run_piece(Db& db, Piece& piece) {
    Result<std::optional<std::string>> found = std::optional<std::string>();
    switch (piece.kind) {
        case Piece::Kind::full_text: found = full_text_fault(db, *piece.index); break;
        case Piece::Kind::foreign_keys: found = foreign_key_fault(db, piece.table); break;
        case Piece::Kind::columns: found = column_fault(db, piece.table, piece.range); break;
        case Piece::Kind::sequences: found = sequence_number_fault(db); break;
    }
    if (found)
        piece.fault = *found;
    else
        piece.error = found.error();
}

// The first piece that could not run, else the first fault, in the pieces' order.
Result<std::optional<std::string>> first_fault(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        if (piece.error) return *piece.error;
    }
    for (const Piece& piece : pieces) {
        if (piece.fault) return piece.fault;
    }
    return std::optional<std::string>();
}

}  // namespace

Result<std::optional<std::string>> stored_value_fault(Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto pieces = TRY(pieces_of(db));
    for (Piece& piece : pieces) {
        run_piece(db, piece);
        if (piece.error || piece.fault) break;
    }
    return first_fault(pieces);
}

Result<std::optional<std::string>> stored_value_fault(const std::filesystem::path& file) {
    auto pieces = TRY(pieces_of(*TRY(open_read_only(file))));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> found{false};
    auto work = [&] {
        auto opened = open_read_only(file);
        for (std::size_t i; !found && (i = next++) < pieces.size();) {
            if (!opened) {
                pieces[i].error = opened.error();
            } else {
                run_piece(**opened, pieces[i]);
            }
            if (pieces[i].error || pieces[i].fault) found = true;
        }
    };
    const std::size_t readers = std::clamp<std::size_t>(util::usable_cores(), 1, std::min(kMaxReaders, pieces.size()));
    std::vector<std::future<void>> running;
    for (std::size_t i = 0; i < readers; ++i)
        running.push_back(std::async(std::launch::async | std::launch::deferred, work));
    for (auto& r : running) r.get();
    return first_fault(pieces);
}

}  // namespace tdm::db
