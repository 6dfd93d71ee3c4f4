// The one SQLite connection of the program, with a statement cache and scoped transactions.
//
// Invariants:
//  1. Every statement is prepared once per SQL text and reused (the cache, which holds at most
//     kMaxCachedStatements texts; texts beyond it, such as searches built for each count of
//     words, are prepared afresh each time); a statement handed out is reset and its bindings
//     cleared when its Stmt goes out of scope.
//  2. Values reach SQL only as bound parameters; the SQL text itself is always a constant. Every
//     parameter of a statement is bound before it runs (checked in checked builds: SQLite reads an
//     unbound one as NULL without a word).
//  3. A WriteTx or Preview that is not committed rolls back when it goes out of scope, so no early
//     return can leave a transaction open.
//  4. On a connection shared behind a lock (AppState), only the thread holding the lock runs
//     statements; on one that requires write transactions (the shop's file), every statement that
//     writes runs inside a WriteTx or Preview, or inside an UncheckedWrites scope that says why not.
//     Both are checked on every statement in checked builds.
// REQUIRES: the caller holds the connection lock (AppState) for the whole of its work.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "db/linked_file.h"
#include "util/live_shop_file.h"

namespace tdm::db {

using Blob = std::vector<unsigned char>;

class Db;

// Data derived from tables and kept in memory for the connection's life. It hears of every row
// the connection writes (SQLite's update hook: inserts, updates and deletes, also those made by
// triggers, and also rows of a transaction that is later rolled back), so it can tell what it
// must read again.
class RowCache {
public:
    virtual ~RowCache() = default;
    virtual void row_written(std::string_view table, std::int64_t rowid) = 0;
};

// A prepared statement in use. Parameters are numbered from 1, columns from 0.
class Stmt {
public:
    // `in_use` is the cache entry's flag for a cached statement, or null for a private one.
    Stmt(Db* db, sqlite3_stmt* stmt, bool* in_use);
    Stmt(Stmt&& other) noexcept;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& operator=(Stmt&&) = delete;
    ~Stmt();

    Stmt& bind(int index, std::int64_t value);
    Stmt& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Stmt& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    Stmt& bind(int index, double value);
    Stmt& bind(int index, std::string_view value);
    Stmt& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Stmt& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Stmt& bind(int index, const Blob& value);
    Stmt& bind(int index, std::nullopt_t);
    template <typename T>
    Stmt& bind(int index, const std::optional<T>& value) {
        if (value) return bind(index, *value);
        return bind(index, std::nullopt);
    }
    template <typename... Args>
    Stmt& bind_all(const Args&... args) {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    // True when a row is ready, false when the statement is done.
    Result<bool> step();
    // Runs to the end, ignoring rows.
    Result<void> run();

    bool is_null(int col) const;
    std::int64_t get_int(int col) const;
    double get_double(int col) const;
    std::string get_text(int col) const;
    Blob get_blob(int col) const;
    std::optional<std::int64_t> get_opt_int(int col) const;
    std::optional<std::string> get_opt_text(int col) const;
    std::optional<Blob> get_opt_blob(int col) const;
    int column_count() const;

private:
    // Keeps the first failed bind's code, and notes the parameter as bound.
    Stmt& bound(int index, int rc);

    Db* db_;
    sqlite3_stmt* stmt_;
    bool* in_use_;
    int bind_error_ = SQLITE_OK;
#ifdef TDM_CHECKED
    std::vector<bool> bound_;  // by parameter number - 1, since the statement was handed out
#endif
};

// The error of a failed database call from its (extended) result code and message. A full disk,
// a read-only one and a failed read or write get their own kinds, so the user is told what to do
// about them; every other code is a database error.
AppError sqlite_error(int code, std::string message);

class Db {
public:
    // Opens (creating when absent) read-write, with URI names allowed and no SQLite mutex.
    static Result<std::unique_ptr<Db>> open(const std::filesystem::path& path);
    // The same for a file that must be there already: a missing one is an error, never created.
    static Result<std::unique_ptr<Db>> open_existing(const std::filesystem::path& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    static constexpr std::size_t kMaxCachedStatements = 1024;

    // A statement for the constant SQL text, from the cache when it is free.
    Result<Stmt> prepare(std::string_view sql);
    std::size_t cached_statement_count() const { return cache_.size(); }
    // Runs a batch of statements (no parameters).
    Result<void> exec(std::string_view sql);

    // Convenience: prepare, bind, run to the end.
    template <typename... Args>
    Result<void> run(std::string_view sql, const Args&... args) {
        auto stmt = prepare(sql);
        if (!stmt) return stmt.error();
        stmt->bind_all(args...);
        return stmt->run();
    }
    // The first column of the first row, or nothing when there is no row.
    template <typename... Args>
    Result<std::optional<std::int64_t>> query_int(std::string_view sql, const Args&... args) {
        auto stmt = prepare(sql);
        if (!stmt) return stmt.error();
        stmt->bind_all(args...);
        auto row = stmt->step();
        if (!row) return row.error();
        if (!*row || stmt->is_null(0)) return std::optional<std::int64_t>();
        return std::optional<std::int64_t>(stmt->get_int(0));
    }
    template <typename... Args>
    Result<std::optional<std::string>> query_text(std::string_view sql, const Args&... args) {
        auto stmt = prepare(sql);
        if (!stmt) return stmt.error();
        stmt->bind_all(args...);
        auto row = stmt->step();
        if (!row) return row.error();
        if (!*row || stmt->is_null(0)) return std::optional<std::string>();
        return std::optional<std::string>(stmt->get_text(0));
    }

    // The cache of type T for this connection, made on first use.
    template <typename T>
    T& row_cache() {
        auto& slot = row_caches_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }

    // From now on every write transaction, and every copy taken of the file, first makes sure
    // the file is still linked at `path`, where the shop keeps it (linked_file.h). Errors:
    // DataFolderGone when `path` does not name the file the connection has open.
    Result<void> keep_linked(const std::filesystem::path& path);
    // DataFolderGone when the connection was tied to a path that no longer names its file.
    Result<void> check_linked() const { return linked_ ? linked_->check() : Result<void>(); }

    // Keeps the shop's file open beside the connection, opened just before it, until the
    // connection has closed: closed first, it would drop SQLite's locks on the file
    // (util/live_shop_file.h).
    void keep_live_file(std::unique_ptr<files::LiveShopFile> file) { live_file_ = std::move(file); }
    // The descriptor kept beside the connection, or -1.
    int live_file_descriptor() const { return live_file_ ? live_file_->descriptor() : -1; }

    std::int64_t last_insert_id() const;
    std::int64_t changes() const;
    bool in_transaction() const;
    // True while a WriteTx, or a Preview (whose writes never stay), is open on this connection.
    bool in_write_transaction() const { return write_scopes_ > 0 && in_transaction(); }

    // From now on the connection is shared between threads behind a lock: only the thread that
    // holds it may run statements (checked builds). The lock tells the connection when it is
    // taken and released.
    void share_behind_lock() { shared_ = true; }
    void lock_taken() { lock_owner_ = std::this_thread::get_id(); }
    void lock_released() { lock_owner_ = std::thread::id(); }
    // True when the calling thread may use the connection: it holds the lock the connection is
    // shared behind, or the connection is not shared (one owner, no lock).
    bool lock_held_by_this_thread() const { return !shared_ || lock_owner_ == std::this_thread::get_id(); }

    // From now on every statement that writes runs inside a write transaction (checked builds),
    // outside an UncheckedWrites scope.
    void require_write_transactions() { writes_need_transaction_ = true; }
    sqlite3* handle() const { return db_; }
    AppError last_error() const;

private:
    friend class Stmt;
    friend class WriteTx;
    friend class Preview;
    friend class UncheckedWrites;
    explicit Db(sqlite3* db) : db_(db) {}
    static Result<std::unique_ptr<Db>> open_with(const std::filesystem::path& path, int flags);
    static void on_row_written(void* self, int op, const char* database, const char* table, sqlite3_int64 rowid);
#ifdef TDM_CHECKED
    // Checks every statement as it starts (also those of a batch and of triggers).
    static int on_statement(unsigned type, void* self, void* statement, void* text);
#endif

    sqlite3* db_;
    struct CacheEntry {
        sqlite3_stmt* stmt;
        bool in_use;
    };
    // Looked up by the SQL text as given, without copying it into a key first.
    struct SqlHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
    };
    std::unordered_map<std::string, CacheEntry, SqlHash, std::equal_to<>> cache_;
    std::unordered_map<std::type_index, std::unique_ptr<RowCache>> row_caches_;
    std::optional<LinkedFile> linked_;
    std::unique_ptr<files::LiveShopFile> live_file_;
    int write_scopes_ = 0;      // open WriteTx and Preview guards
    int unchecked_writes_ = 0;  // open UncheckedWrites scopes
    bool writes_need_transaction_ = false;
    bool shared_ = false;
    std::atomic<std::thread::id> lock_owner_{};
};

// Lets statements write outside a write transaction for its life, on a connection that otherwise
// requires one. For work that ends its transactions itself or needs none, each saying why where
// it opens the scope: the migrations and the pragmas that set the file up, the connection's own
// temporary tables, and a test's fixture rows written straight in.
class UncheckedWrites {
public:
    explicit UncheckedWrites(Db& db) : db_(db) { ++db_.unchecked_writes_; }
    UncheckedWrites(const UncheckedWrites&) = delete;
    UncheckedWrites& operator=(const UncheckedWrites&) = delete;
    ~UncheckedWrites() { --db_.unchecked_writes_; }

private:
    Db& db_;
};

// "BEGIN IMMEDIATE" now; "COMMIT" on commit(); "ROLLBACK" when dropped uncommitted. A connection
// whose file is no longer linked where the shop keeps it begins none (Db::keep_linked).
class WriteTx {
public:
    static Result<WriteTx> begin(Db& db);
    WriteTx(WriteTx&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    WriteTx(const WriteTx&) = delete;
    WriteTx& operator=(const WriteTx&) = delete;
    ~WriteTx();
    Result<void> commit();

private:
    explicit WriteTx(Db* db) : db_(db) {}
    Db* db_;
};

// "BEGIN" now; "COMMIT" when dropped. For a run of reads: they share one snapshot, and the file's
// locks are taken once for all of them instead of once per statement.
class ReadTx {
public:
    static Result<ReadTx> begin(Db& db);
    ReadTx(ReadTx&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    ReadTx(const ReadTx&) = delete;
    ReadTx& operator=(const ReadTx&) = delete;
    ~ReadTx();

private:
    explicit ReadTx(Db* db) : db_(db) {}
    Db* db_;
};

// "SAVEPOINT preview" now; always "ROLLBACK TO preview; RELEASE preview" when dropped, so a dry
// run leaves no trace.
class Preview {
public:
    static Result<Preview> begin(Db& db);
    Preview(Preview&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;
    ~Preview();

private:
    explicit Preview(Db* db) : db_(db) {}
    Db* db_;
};

}  // namespace tdm::db
