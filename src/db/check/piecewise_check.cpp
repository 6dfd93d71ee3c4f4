#include "db/check/piecewise_check.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "db/check/check_clauses.h"
#include "db/check/file_words.h"
#include "db/check/interrupt_on_stop.h"
#include "db/check/logged_pages.h"
#include "db/check/untrusted_file.h"
#include "db/connection.h"
#include "db/sqlite_setup.h"
#include "util/thread_priority.h"

namespace tdm::db {

namespace fs = std::filesystem;

namespace {

// SQLite learnt the per-table "PRAGMA integrity_check(<table>)" and "PRAGMA quick_check(<table>)"
// and the name "sqlite_schema" in this version.
constexpr int kPerTableChecks = 3033000;
// The page holding the byte SQLite locks on belongs to nothing and is never written.
constexpr std::int64_t kPendingByte = 0x40000000;
constexpr std::size_t kMaxReaders = 8;
constexpr int kBusyWaitMs = 5000;

// A read-only connection to the file, closed with its owner, whose statement a stop interrupts.
struct Reader {
    sqlite3* handle = nullptr;
    int rc = SQLITE_OK;
    std::optional<InterruptOnStop> interrupt;
    Reader(const fs::path& file, std::int64_t mmap_size, std::stop_token stop) {
        set_up_sqlite();
        rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        // Another piece's connection closing holds the file's lock for a moment while it looks for
        // whether it is the last one; this one waits for it instead of failing the check.
        if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(handle, kBusyWaitMs);
        if (rc == SQLITE_OK) rc = distrust_schema(handle);
        if (rc == SQLITE_OK && mmap_size > 0) {
            const std::string map = "PRAGMA mmap_size = " + std::to_string(mmap_size);
            rc = sqlite3_exec(handle, map.c_str(), nullptr, nullptr, nullptr);
        }
        // Read without the map, a piece reads each page about once, so a page cache of its own
        // would only add to the program's memory; the system's file cache serves the rest.
        if (rc == SQLITE_OK && mmap_size == 0) {
            rc = sqlite3_exec(handle, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
        }
        // Once set up: the statement it keeps running must not hold back the settings above.
        interrupt.emplace(handle, stop);
    }
    ~Reader() {
        interrupt.reset();
        sqlite3_close_v2(handle);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    AppError error(int code) const {
        return sqlite_error(code, std::string("database check failed: ") +
                                      (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code)));
    }
};

// A finalised statement on every way out.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Steps `sql` to its first row and hands the row to `read`; answers the SQLite code it ended with
// (SQLITE_OK also for no row, where `read` is not called).
template <typename Read>
int first_row(const Reader& reader, const std::string& sql, Read read) {
    if (reader.rc != SQLITE_OK) return reader.rc;
    Statement s;
    int rc = sqlite3_prepare_v2(reader.handle, sql.c_str(), -1, &s.stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_ROW) read(s.stmt);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Result<std::int64_t> first_int(const Reader& reader, const std::string& sql) {
    std::int64_t out = 0;
    if (int rc = first_row(reader, sql, [&](sqlite3_stmt* stmt) { out = sqlite3_column_int64(stmt, 0); })) {
        return reader.error(rc);
    }
    return out;
}

std::string column_text(sqlite3_stmt* stmt, int column) {
    const auto* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool is_corrupt(int rc) { return (rc & 0xff) == SQLITE_CORRUPT; }

// What an integrity check found: nothing, a fault, or the error that kept it from running. A check
// that stops on a page too damaged to read has found a fault as well.
struct Verdict {
    bool faulty = false;
    std::optional<AppError> error;
};

Verdict pragma_check(const Reader& reader, const std::string& sql) {
    std::string answer;
    const int rc = first_row(reader, sql, [&](sqlite3_stmt* stmt) { answer = column_text(stmt, 0); });
    Verdict verdict;
    if (rc != SQLITE_OK && !is_corrupt(rc)) verdict.error = reader.error(rc);
    verdict.faulty = is_corrupt(rc) || (rc == SQLITE_OK && answer != "ok");
    return verdict;
}

// The names `sql` selects.
Result<std::vector<std::string>> names(const Reader& reader, const char* sql) {
    if (reader.rc != SQLITE_OK) return reader.error(reader.rc);
    Statement s;
    std::vector<std::string> out;
    int rc = sqlite3_prepare_v2(reader.handle, sql, -1, &s.stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        out.push_back(column_text(s.stmt, 0));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) return reader.error(rc);
    return out;
}

std::string quoted(const std::string& text, char quote) {
    std::string out(1, quote);
    for (char c : text) out += c == quote ? std::string(2, c) : std::string(1, c);
    return out + quote;
}

const char* pragma_name(CheckDepth depth) { return depth == CheckDepth::quick ? "quick_check" : "integrity_check"; }

// The query that finds a row breaking one of the table's CHECK constraints: a constraint fails
// where its expression is false, not where it is NULL, which is where NOT picks a row.
std::string constraints_query(const std::string& table, const std::vector<std::string>& clauses) {
    std::string sql = "SELECT 1 FROM " + quoted(table, '"') + " WHERE ";
    for (std::size_t i = 0; i < clauses.size(); ++i) sql += (i ? " OR NOT (" : "NOT (") + clauses[i] + ")";
    return sql + " LIMIT 1";
}

// True when `sql` is one statement this connection can run.
bool prepares(const Reader& reader, const std::string& sql) {
    Statement s;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(reader.handle, sql.c_str(), -1, &s.stmt, &tail) != SQLITE_OK || !s.stmt) return false;
    return tail && *tail == '\0';
}

// A table, checked with its indexes, and the query of its CHECK constraints where they are
// checked.
struct Table {
    std::string name;
    std::optional<std::string> constraints;
    std::int64_t rows = 0;  // its largest row id: enough to check the biggest tables first
};

// What the pieces are cut from.
struct Layout {
    std::int64_t page_size = 0;
    std::int64_t page_count = 0;
    std::vector<Table> tables;
    std::vector<std::string> btrees;  // every table and index with pages of its own
};

// One piece of the check and what it found: a table's pragma, a table's constraints query, or the
// list of one b-tree's pages.
struct Piece {
    enum class Kind { table, constraints, btree } kind = Kind::btree;
    std::string name;
    std::string sql;
    Verdict verdict;
    std::vector<std::uint32_t> pages;
};

void run_constraints_piece(const Reader& reader, Piece& piece) {
    bool found = false;
    const int rc = first_row(reader, piece.sql, [&](sqlite3_stmt*) { found = true; });
    if (rc != SQLITE_OK && !is_corrupt(rc)) piece.verdict.error = reader.error(rc);
    piece.verdict.faulty = found || is_corrupt(rc);
}

void run_btree_piece(const Reader& reader, Piece& piece) {
    if (reader.rc != SQLITE_OK) {
        piece.verdict.error = reader.error(reader.rc);
        return;
    }
    Statement s;
    int rc = sqlite3_prepare_v2(reader.handle, "SELECT pageno FROM dbstat WHERE name = ?1", -1, &s.stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(s.stmt, 1, piece.name.c_str(), -1, SQLITE_TRANSIENT);
    while (rc == SQLITE_OK && (rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        piece.pages.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(s.stmt, 0)));
        rc = SQLITE_OK;
    }
    if (is_corrupt(rc))
        piece.verdict.faulty = true;
    else if (rc != SQLITE_DONE)
        piece.verdict.error = reader.error(rc);
}

void run_piece(const Reader& reader, Piece& piece) {
    switch (piece.kind) {
        case Piece::Kind::table: piece.verdict = pragma_check(reader, piece.sql); return;
        case Piece::Kind::constraints: return run_constraints_piece(reader, piece);
        case Piece::Kind::btree: return run_btree_piece(reader, piece);
    }
}

// Runs the pieces on up to kMaxReaders connections side by side, each taking the next piece not
// yet taken. Where no thread can be started the pieces run here, one after another. Once a stop
// is requested no piece is begun.
void run_pieces(const fs::path& file, std::int64_t mmap_size, std::vector<Piece>& pieces, std::stop_token stop) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        Reader reader(file, mmap_size, stop);
        for (std::size_t i; !stop.stop_requested() && (i = next++) < pieces.size();) run_piece(reader, pieces[i]);
    };
    const std::size_t readers = std::clamp<std::size_t>(util::usable_cores(), 1, std::min(kMaxReaders, pieces.size()));
    std::vector<std::future<void>> running;
    for (std::size_t i = 0; i < readers; ++i)
        running.push_back(std::async(std::launch::async | std::launch::deferred, work));
    for (auto& r : running) r.get();
}

// Reads the file's pages as a reader of it sees them: from the write-ahead log where it holds a
// committed copy, else from the file. Both are read through SQLite's own handles of a reader's
// files, which holds a read transaction so that no checkpoint moves the log under it: a
// descriptor of the program's own, closed, would drop every lock the process holds on the file,
// the shop connection's included.
class PageReader {
public:
    PageReader(const fs::path& file, const Layout& layout)
        : reader_(file, 0, {}), page_size_(layout.page_size), page_(static_cast<std::size_t>(layout.page_size)) {}

    // Errors: the file or its log cannot be read, or the log's last commit leaves the file another
    // size than the layout was read at.
    Result<void> open(const Layout& layout) {
        const auto cannot_read = [&] { return AppError::io("cannot read the database to check its freelist"); };
        if (reader_.rc != SQLITE_OK || sqlite3_exec(reader_.handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return cannot_read();
        }
        if (TRY(first_int(reader_, "PRAGMA page_count")) != layout.page_count) {
            return AppError::io("the database changed size while it was checked");
        }
        if (!file_handle(SQLITE_FCNTL_FILE_POINTER, file_)) return cannot_read();
        std::string mode;
        if (first_row(reader_, "PRAGMA journal_mode", [&](sqlite3_stmt* s) { mode = column_text(s, 0); })) {
            return cannot_read();
        }
        if (mode != "wal") return {};
        sqlite3_file* log = nullptr;
        if (!file_handle(SQLITE_FCNTL_JOURNAL_POINTER, log)) return cannot_read();
        logged_ = TRY(logged_pages(log, layout.page_size));
        log_ = log;
        if (logged_.page_count != 0 && logged_.page_count != layout.page_count) {
            return AppError::io("the write-ahead log leaves the database another size than it was checked at");
        }
        return {};
    }
    ~PageReader() {
        if (reader_.handle) sqlite3_exec(reader_.handle, "COMMIT", nullptr, nullptr, nullptr);
    }
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    // Reads the page into page(); false when it cannot be read.
    bool read(std::uint32_t number) {
        const auto in_log = logged_.offset_of.find(number);
        sqlite3_file* from = in_log == logged_.offset_of.end() ? file_ : log_;
        const std::int64_t at = in_log == logged_.offset_of.end() ? (number - 1) * page_size_ : in_log->second;
        return from->pMethods->xRead(from, page_.data(), static_cast<int>(page_.size()), at) == SQLITE_OK;
    }
    const std::vector<unsigned char>& page() const { return page_; }

private:
    bool file_handle(int op, sqlite3_file*& out) {
        return sqlite3_file_control(reader_.handle, "main", op, &out) == SQLITE_OK && out && out->pMethods;
    }

    Reader reader_;
    std::int64_t page_size_;
    std::vector<unsigned char> page_;
    sqlite3_file* file_ = nullptr;
    sqlite3_file* log_ = nullptr;
    LoggedPages logged_;
};

// The freelist's pages, walked from the header: its trunk pages and their leaves. Nothing when the
// list is damaged (a page out of range, a trunk that claims more leaves than it can hold, fewer or
// more pages than the header counts); an error when the file cannot be read. A page listed twice
// is left for the accounting to find.
Result<std::optional<std::vector<std::uint32_t>>> freelist_pages(const fs::path& file, const Layout& layout) {
    PageReader pages_of_file(file, layout);
    TRY(pages_of_file.open(layout));
    const std::vector<unsigned char>& page = pages_of_file.page();
    auto read_page = [&](std::uint32_t number) { return pages_of_file.read(number); };
    std::optional<std::vector<std::uint32_t>> pages;
    bool read = read_page(1);
    if (read) {
        const std::size_t usable = page.size() - page[20];
        const std::int64_t expected = big_endian_word(&page[36]);
        std::uint32_t trunk = big_endian_word(&page[32]);
        auto in_range = [&](std::uint32_t n) { return n >= 1 && n <= layout.page_count; };
        std::vector<std::uint32_t> found;
        // More free pages than pages would only come from a list that runs in a circle.
        bool sound = expected <= layout.page_count;
        while (sound && static_cast<std::int64_t>(found.size()) < expected) {
            sound = in_range(trunk) && (read = read_page(trunk));
            if (!sound) break;
            found.push_back(trunk);
            const std::uint32_t leaves = big_endian_word(&page[4]);
            sound = leaves <= usable / 4 - 2;
            for (std::uint32_t i = 0; sound && i < leaves; ++i) {
                found.push_back(big_endian_word(&page[8 + 4 * i]));
                sound = in_range(found.back());
            }
            trunk = big_endian_word(&page[0]);
        }
        if (sound && static_cast<std::int64_t>(found.size()) == expected) pages = std::move(found);
    }
    if (!read) return AppError::io("cannot read " + file.string());
    return pages;
}

// True when every page of the file is counted exactly once among the b-trees' pages, the freelist
// and the page SQLite locks on.
bool every_page_owned_once(const Layout& layout, const std::vector<Piece>& pieces,
                           const std::vector<std::uint32_t>& free_pages) {
    std::vector<std::uint8_t> owners(static_cast<std::size_t>(layout.page_count) + 1, 0);
    auto own = [&](std::uint32_t page) {
        if (page < 1 || page > layout.page_count || owners[page] != 0) return false;
        owners[page] = 1;
        return true;
    };
    for (const Piece& piece : pieces) {
        for (std::uint32_t page : piece.pages) {
            if (!own(page)) return false;
        }
    }
    for (std::uint32_t page : free_pages) {
        if (!own(page)) return false;
    }
    const auto pending = static_cast<std::uint32_t>(kPendingByte / layout.page_size + 1);
    if (pending <= layout.page_count && !own(pending)) return false;
    return std::find(owners.begin() + 1, owners.end(), 0) == owners.end();
}

// The pieces' joint answer: the first that could not run, else whether any of them found a fault.
Result<bool> any_fault(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        if (piece.verdict.error) return *piece.verdict.error;
    }
    return std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.verdict.faulty; });
}

// The largest row id of a table, nothing where it has none to read (a virtual table, one without
// row ids).
std::int64_t largest_row_id(const Reader& reader, const std::string& table, bool is_virtual) {
    std::int64_t rows = 0;
    if (!is_virtual) {
        first_row(reader, "SELECT max(rowid) FROM " + quoted(table, '"'),
                  [&](sqlite3_stmt* stmt) { rows = sqlite3_column_int64(stmt, 0); });
    }
    return rows;
}

// The tables, the biggest first, with the query of their CHECK constraints where they are checked;
// nothing where the constraints cannot be read or run as a query, which leaves the file to the
// full pragma.
Result<std::optional<std::vector<Table>>> tables_of(const Reader& reader, CheckConstraints constraints) {
    using Tables = std::optional<std::vector<Table>>;
    if (reader.rc != SQLITE_OK) return reader.error(reader.rc);
    Statement s;
    std::vector<Table> out{{"sqlite_schema", std::nullopt, 0}};
    int rc = sqlite3_prepare_v2(reader.handle,
                                "SELECT name, sql, sql LIKE 'CREATE VIRTUAL%' FROM sqlite_schema WHERE type = 'table'",
                                -1, &s.stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        Table table{column_text(s.stmt, 0), std::nullopt, 0};
        table.rows = largest_row_id(reader, table.name, sqlite3_column_int(s.stmt, 2) != 0);
        if (constraints == CheckConstraints::checked) {
            auto clauses = check_clauses(column_text(s.stmt, 1));
            if (!clauses) return Tables();
            if (!clauses->empty()) {
                table.constraints = constraints_query(table.name, *clauses);
                if (!prepares(reader, *table.constraints)) return Tables();
            }
        }
        out.push_back(std::move(table));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) return reader.error(rc);
    std::stable_sort(out.begin(), out.end(), [](const Table& a, const Table& b) { return a.rows > b.rows; });
    return Tables(std::move(out));
}

// The layout of the file, or nothing where it cannot be checked in pieces.
Result<std::optional<Layout>> layout_of(const Reader& reader, CheckConstraints constraints) {
    if (sqlite3_libversion_number() < kPerTableChecks) return std::optional<Layout>();
    if (TRY(first_int(reader, "PRAGMA auto_vacuum")) != 0) return std::optional<Layout>();
    auto tables = TRY(tables_of(reader, constraints));
    if (!tables) return std::optional<Layout>();
    Layout layout;
    layout.tables = std::move(*tables);
    layout.btrees = TRY(names(reader, "SELECT DISTINCT name FROM sqlite_schema WHERE rootpage <> 0"));
    layout.btrees.push_back("sqlite_schema");
    layout.page_size = TRY(first_int(reader, "PRAGMA page_size"));
    layout.page_count = TRY(first_int(reader, "PRAGMA page_count"));
    // SQLite built without the table of pages.
    Statement probe;
    if (sqlite3_prepare_v2(reader.handle, "SELECT pageno FROM dbstat", -1, &probe.stmt, nullptr) != SQLITE_OK) {
        return std::optional<Layout>();
    }
    return std::optional<Layout>(std::move(layout));
}

// The tables' pragmas first: each holds one reader for its whole check, and the constraint
// queries and the b-trees' walks are quick enough to fill the readers that come free while the
// biggest tables are checked. The biggest table's pragma is the check's wall (a grown shop's
// bill lines or products, a quarter to a third of its pages): SQLite checks a table with all its
// indexes in one statement and takes no smaller piece.
std::vector<Piece> pieces_of(const Layout& layout, CheckDepth depth) {
    std::vector<Piece> pieces;
    for (const Table& table : layout.tables) {
        Piece piece;
        piece.kind = Piece::Kind::table;
        piece.name = table.name;
        piece.sql = std::string("PRAGMA ") + pragma_name(depth) + "(" + quoted(table.name, '\'') + ")";
        pieces.push_back(std::move(piece));
    }
    for (const Table& table : layout.tables) {
        if (!table.constraints) continue;
        Piece piece;
        piece.kind = Piece::Kind::constraints;
        piece.name = table.name;
        piece.sql = *table.constraints;
        pieces.push_back(std::move(piece));
    }
    for (const std::string& btree : layout.btrees) {
        Piece piece;
        piece.name = btree;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The check itself; its verdict means nothing once a stop was requested (check_in_pieces).
Result<PiecewiseVerdict> check_file(const fs::path& file, std::int64_t mmap_size, CheckDepth depth,
                                    CheckConstraints constraints, std::stop_token stop) {
    std::optional<Layout> layout;
    {
        Reader reader(file, mmap_size, stop);
        layout = TRY(layout_of(reader, constraints));
    }
    if (!layout) return PiecewiseVerdict::not_in_pieces;
    std::vector<Piece> pieces = pieces_of(*layout, depth);
    auto free_pages =
        std::async(std::launch::async | std::launch::deferred, [&] { return freelist_pages(file, *layout); });
    run_pieces(file, mmap_size, pieces, stop);
    const auto free_list = TRY(free_pages.get());
    if (TRY(any_fault(pieces))) return PiecewiseVerdict::faulty;
    if (!free_list || !every_page_owned_once(*layout, pieces, *free_list)) return PiecewiseVerdict::faulty;
    return PiecewiseVerdict::sound;
}

}  // namespace

Result<PiecewiseVerdict> check_in_pieces(const fs::path& file, std::int64_t mmap_size, CheckDepth depth,
                                         CheckConstraints constraints, std::stop_token stop) {
    auto verdict = check_file(file, mmap_size, depth, constraints, stop);
    // Whatever the statements the stop interrupted answered (an error, a false fault), and whatever
    // the pieces never begun would have found, the check has stopped.
    if (stop.stop_requested()) return check_stopped();
    return verdict;
}

}  // namespace tdm::db
