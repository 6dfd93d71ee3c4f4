#include "db/backup_copy_check.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.h"

namespace tdm::db {

namespace fs = std::filesystem;

namespace {

// SQLite learnt "PRAGMA integrity_check(<table>)" and the name "sqlite_schema" in this version.
constexpr int kPerTableChecks = 3033000;
// The page holding the byte SQLite locks on belongs to nothing and is never written.
constexpr std::int64_t kPendingByte = 0x40000000;
constexpr std::size_t kMaxReaders = 8;

// A read-only connection to the copy, closed with its owner.
struct Reader {
    sqlite3* handle = nullptr;
    int rc = SQLITE_OK;
    Reader(const fs::path& file, std::int64_t mmap_size) {
        rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK && mmap_size > 0) {
            const std::string map = "PRAGMA mmap_size = " + std::to_string(mmap_size);
            rc = sqlite3_exec(handle, map.c_str(), nullptr, nullptr, nullptr);
        }
    }
    ~Reader() { sqlite3_close_v2(handle); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    AppError error(int code) const {
        return sqlite_error(code, std::string("backup check failed: ") +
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

Verdict integrity_check(const Reader& reader, const std::string& sql) {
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

AppError corrupt() { return AppError::validation("errors.backupCorrupt"); }

std::string sql_literal(const std::string& name) {
    std::string out = "'";
    for (char c : name) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// What the pieces are cut from.
struct Layout {
    std::int64_t page_size = 0;
    std::int64_t page_count = 0;
    std::vector<std::string> tables;  // each checked with its indexes
    std::vector<std::string> btrees;  // every table and index with pages of its own
};

// One piece of the check and what it found. A piece that names a table runs its integrity check;
// one that names a b-tree lists that b-tree's pages.
struct Piece {
    std::string name;
    bool is_table = false;
    Verdict verdict;
    std::vector<std::uint32_t> pages;
};

void run_piece(const Reader& reader, Piece& piece) {
    if (piece.is_table) {
        piece.verdict = integrity_check(reader, "PRAGMA integrity_check(" + sql_literal(piece.name) + ")");
        return;
    }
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
    if (is_corrupt(rc)) piece.verdict.faulty = true;
    else if (rc != SQLITE_DONE) piece.verdict.error = reader.error(rc);
}

// Runs the pieces on up to kMaxReaders connections side by side, each taking the next piece not
// yet taken. Where no thread can be started the pieces run here, one after another.
void run_pieces(const fs::path& file, std::int64_t mmap_size, std::vector<Piece>& pieces) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        Reader reader(file, mmap_size);
        for (std::size_t i; (i = next++) < pieces.size();) run_piece(reader, pieces[i]);
    };
    const std::size_t readers =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::min(kMaxReaders, pieces.size()));
    std::vector<std::future<void>> running;
    for (std::size_t i = 0; i < readers; ++i) running.push_back(std::async(std::launch::async | std::launch::deferred, work));
    for (auto& r : running) r.get();
}

std::uint32_t big_endian(const unsigned char* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// The freelist's pages, walked from the header: its trunk pages and their leaves. Nothing when the
// list is damaged (a page out of range, a trunk that claims more leaves than it can hold, fewer or
// more pages than the header counts); an error when the file cannot be read. A page listed twice
// is left for the accounting to find.
Result<std::optional<std::vector<std::uint32_t>>> freelist_pages(const fs::path& file, const Layout& layout) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return AppError::io("cannot read " + file.string());
    std::vector<unsigned char> page(static_cast<std::size_t>(layout.page_size));
    auto read_page = [&](std::uint32_t number) {
        const auto size = static_cast<ssize_t>(page.size());
        return ::pread(fd, page.data(), page.size(), static_cast<off_t>(number - 1) * layout.page_size) == size;
    };
    std::optional<std::vector<std::uint32_t>> pages;
    bool read = read_page(1);
    if (read) {
        const std::size_t usable = page.size() - page[20];
        const std::int64_t expected = big_endian(&page[36]);
        std::uint32_t trunk = big_endian(&page[32]);
        auto in_range = [&](std::uint32_t n) { return n >= 1 && n <= layout.page_count; };
        std::vector<std::uint32_t> found;
        // More free pages than pages would only come from a list that runs in a circle.
        bool sound = expected <= layout.page_count;
        while (sound && static_cast<std::int64_t>(found.size()) < expected) {
            sound = in_range(trunk) && (read = read_page(trunk));
            if (!sound) break;
            found.push_back(trunk);
            const std::uint32_t leaves = big_endian(&page[4]);
            sound = leaves <= usable / 4 - 2;
            for (std::uint32_t i = 0; sound && i < leaves; ++i) {
                found.push_back(big_endian(&page[8 + 4 * i]));
                sound = in_range(found.back());
            }
            trunk = big_endian(&page[0]);
        }
        if (sound && static_cast<std::int64_t>(found.size()) == expected) pages = std::move(found);
    }
    ::close(fd);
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

// The pieces' joint answer: the first that could not run, else a fault any of them found.
Result<void> verdict_of(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        if (piece.verdict.error) return *piece.verdict.error;
    }
    const bool faulty = std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.verdict.faulty; });
    if (faulty) return corrupt();
    return {};
}

// The layout of the copy, or nothing where it cannot be checked in pieces.
Result<std::optional<Layout>> layout_of(const Reader& reader) {
    if (sqlite3_libversion_number() < kPerTableChecks) return std::optional<Layout>();
    if (TRY(first_int(reader, "PRAGMA auto_vacuum")) != 0) return std::optional<Layout>();
    Layout layout;
    layout.tables = TRY(names(reader, "SELECT name FROM sqlite_schema WHERE type = 'table'"));
    layout.btrees = TRY(names(reader, "SELECT DISTINCT name FROM sqlite_schema WHERE rootpage <> 0"));
    for (auto* list : {&layout.tables, &layout.btrees}) list->push_back("sqlite_schema");
    layout.page_size = TRY(first_int(reader, "PRAGMA page_size"));
    layout.page_count = TRY(first_int(reader, "PRAGMA page_count"));
    // SQLite built without the table of pages.
    Statement probe;
    if (sqlite3_prepare_v2(reader.handle, "SELECT pageno FROM dbstat", -1, &probe.stmt, nullptr) != SQLITE_OK) {
        return std::optional<Layout>();
    }
    return std::optional<Layout>(std::move(layout));
}

}  // namespace

Result<void> full_integrity_check(const fs::path& file, std::int64_t mmap_size) {
    Reader reader(file, mmap_size);
    const Verdict verdict = integrity_check(reader, "PRAGMA integrity_check");
    if (verdict.error) return *verdict.error;
    if (verdict.faulty) return corrupt();
    return {};
}

Result<void> check_backup_copy(const fs::path& file, std::int64_t mmap_size) {
    std::optional<Layout> layout;
    {
        Reader reader(file, mmap_size);
        layout = TRY(layout_of(reader));
    }
    if (!layout) return full_integrity_check(file, mmap_size);
    // The tables first: each holds one reader for its whole check, and the b-trees' walks are
    // quick enough to fill the readers that come free while the biggest tables are checked.
    std::vector<Piece> pieces(layout->tables.size() + layout->btrees.size());
    for (std::size_t i = 0; i < layout->tables.size(); ++i) {
        pieces[i].name = layout->tables[i];
        pieces[i].is_table = true;
    }
    for (std::size_t i = 0; i < layout->btrees.size(); ++i) pieces[layout->tables.size() + i].name = layout->btrees[i];
    auto free_pages = std::async(std::launch::async | std::launch::deferred, [&] { return freelist_pages(file, *layout); });
    run_pieces(file, mmap_size, pieces);
    const auto free_list = TRY(free_pages.get());
    TRY(verdict_of(pieces));
    if (!free_list || !every_page_owned_once(*layout, pieces, *free_list)) return corrupt();
    return {};
}

}  // namespace tdm::db
