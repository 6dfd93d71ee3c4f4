#include "db/connection.h"

#include <cctype>
#include <cerrno>
#include <string_view>

#include "db/contracts.h"
#include "db/sqlite_setup.h"

namespace tdm::db {

Stmt::Stmt(Db* db, sqlite3_stmt* stmt, bool* in_use) : db_(db), stmt_(stmt), in_use_(in_use) {
#ifdef TDM_CHECKED
    bound_.assign(static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt)), false);
#endif
}

Stmt::Stmt(Stmt&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), in_use_(other.in_use_), bind_error_(other.bind_error_) {
#ifdef TDM_CHECKED
    bound_ = std::move(other.bound_);
#endif
    other.stmt_ = nullptr;
}

Stmt::~Stmt() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (in_use_) {
        *in_use_ = false;
    } else {
        sqlite3_finalize(stmt_);
    }
}

Stmt& Stmt::bound(int index, int rc) {
    if (bind_error_ == SQLITE_OK && rc != SQLITE_OK) bind_error_ = rc;
#ifdef TDM_CHECKED
    if (rc == SQLITE_OK) bound_[static_cast<std::size_t>(index - 1)] = true;
#endif
    return *this;
}

Stmt& Stmt::bind(int index, std::int64_t value) { return bound(index, sqlite3_bind_int64(stmt_, index, value)); }
Stmt& Stmt::bind(int index, double value) { return bound(index, sqlite3_bind_double(stmt_, index, value)); }
Stmt& Stmt::bind(int index, std::string_view value) {
    return bound(index, sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
Stmt& Stmt::bind(int index, const Blob& value) {
    return bound(index, sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT));
}
Stmt& Stmt::bind(int index, std::nullopt_t) { return bound(index, sqlite3_bind_null(stmt_, index)); }

namespace {
#ifdef TDM_CHECKED
// A parameter left unbound runs as NULL: a fault of the caller, never of the data.
void check_every_parameter_bound(sqlite3_stmt* stmt, const std::vector<bool>& bound) {
    for (std::size_t i = 0; i < bound.size(); ++i) {
        if (bound[i]) continue;
        const std::string why = "parameter ?" + std::to_string(i + 1) + " unbound in: " + sqlite3_sql(stmt);
        util::invariant_broken(__FILE__, __LINE__, "every parameter bound", why.c_str());
    }
}
#endif
}  // namespace

Result<bool> Stmt::step() {
    if (bind_error_ != SQLITE_OK) {
        return AppError::database(std::string("bind: ") + sqlite3_errstr(bind_error_));
    }
#ifdef TDM_CHECKED
    check_every_parameter_bound(stmt_, bound_);
#endif
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return db_->last_error();
}

Result<void> Stmt::run() {
    while (true) {
        auto row = step();
        if (!row) return row.error();
        if (!*row) return {};
    }
}

bool Stmt::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
std::int64_t Stmt::get_int(int col) const { return sqlite3_column_int64(stmt_, col); }
double Stmt::get_double(int col) const { return sqlite3_column_double(stmt_, col); }
std::string Stmt::get_text(int col) const {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}
Blob Stmt::get_blob(int col) const {
    auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, col));
    int size = sqlite3_column_bytes(stmt_, col);
    if (!data || size <= 0) return {};
    return Blob(data, data + size);
}
std::optional<std::int64_t> Stmt::get_opt_int(int col) const {
    if (is_null(col)) return std::nullopt;
    return get_int(col);
}
std::optional<std::string> Stmt::get_opt_text(int col) const {
    if (is_null(col)) return std::nullopt;
    return get_text(col);
}
std::optional<Blob> Stmt::get_opt_blob(int col) const {
    if (is_null(col)) return std::nullopt;
    return get_blob(col);
}
int Stmt::column_count() const { return sqlite3_column_count(stmt_); }

AppError sqlite_error(int code, std::string message) {
    // Out of memory while reading a page: nothing the disk did.
    if (code == SQLITE_IOERR_NOMEM) return AppError::database(std::move(message));
    switch (code & 0xff) {
        case SQLITE_FULL: return {ErrorKind::DiskFull, std::move(message)};
        case SQLITE_READONLY: return {ErrorKind::DiskReadOnly, std::move(message)};
        case SQLITE_IOERR: return {ErrorKind::DiskError, std::move(message)};
        default: return AppError::database(std::move(message));
    }
}

namespace {

// A write that found no room fails in places SQLite reports as a plain I/O error (growing the
// shared-memory index beside the file, a short write): the system's own answer tells the disk is
// full.
AppError error_of(sqlite3* handle, int code, std::string message) {
    const int system_error = handle ? sqlite3_system_errno(handle) : 0;
    if ((code & 0xff) == SQLITE_IOERR && (system_error == ENOSPC || system_error == EDQUOT)) {
        return {ErrorKind::DiskFull, std::move(message)};
    }
    return sqlite_error(code, std::move(message));
}

#ifdef TDM_CHECKED
// A PRAGMA given no value only asks (PRAGMA main.journal_mode). SQLite counts some of those as
// writes, journal_mode above all, yet they change nothing; every form that sets a value takes
// "= value" or "(value)".
bool pragma_that_only_asks(std::string_view sql) {
    const auto start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || sql.size() - start < 6) return false;
    for (std::size_t i = 0; i < 6; ++i) {
        if (std::toupper(static_cast<unsigned char>(sql[start + i])) != "PRAGMA"[i]) return false;
    }
    return sql.find_first_of("=(", start) == std::string_view::npos;
}
#endif

}  // namespace

Result<std::unique_ptr<Db>> Db::open(const std::filesystem::path& path) {
    return open_with(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
}

Result<std::unique_ptr<Db>> Db::open_existing(const std::filesystem::path& path) {
    return open_with(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
}

Result<std::unique_ptr<Db>> Db::open_with(const std::filesystem::path& path, int flags) {
    set_up_sqlite();
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.string().c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        auto error = error_of(handle, rc, message);
        sqlite3_close_v2(handle);
        return error;
    }
    sqlite3_extended_result_codes(handle, 1);
    std::unique_ptr<Db> db(new Db(handle));
    sqlite3_update_hook(handle, &Db::on_row_written, db.get());
#ifdef TDM_CHECKED
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &Db::on_statement, db.get());
#endif
    return db;
}

#ifdef TDM_CHECKED
// Reads, ATTACH, the transaction statements and a PRAGMA that only asks count as read-only here,
// all but BEGIN IMMEDIATE (WriteTx lets that one through); every other statement writes.
int Db::on_statement(unsigned, void* self, void* statement, void*) {
    const auto& db = *static_cast<const Db*>(self);
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    if (!db.lock_held_by_this_thread()) {
        const std::string why = std::string("a statement run without the connection lock: ") + sqlite3_sql(stmt);
        util::invariant_broken(__FILE__, __LINE__, "lock_held_by_this_thread()", why.c_str());
    }
    const bool allowed = !db.writes_need_transaction_ || db.unchecked_writes_ > 0 || db.in_write_transaction();
    if (!allowed && !sqlite3_stmt_readonly(stmt) && !pragma_that_only_asks(sqlite3_sql(stmt))) {
        const std::string why = std::string("a write outside a write transaction: ") + sqlite3_sql(stmt);
        util::invariant_broken(__FILE__, __LINE__, "in_write_transaction()", why.c_str());
    }
    return 0;
}
#endif

void Db::on_row_written(void* self, int, const char*, const char* table, sqlite3_int64 rowid) {
    for (auto& [type, cache] : static_cast<Db*>(self)->row_caches_) cache->row_written(table, rowid);
}

Db::~Db() {
    for (auto& [sql, entry] : cache_) sqlite3_finalize(entry.stmt);
    sqlite3_close_v2(db_);
    live_file_.reset();  // only now that SQLite has let go of the file
}

Result<Stmt> Db::prepare(std::string_view sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end() && !it->second.in_use) {
        it->second.in_use = true;
        return Stmt(this, it->second.stmt, &it->second.in_use);
    }
    sqlite3_stmt* stmt = nullptr;
    int rc =
        sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) return last_error();
    if (it == cache_.end() && cache_.size() < kMaxCachedStatements) {
        // Map nodes never move, so the entry's flag stays valid for the statement's life.
        auto& entry = cache_.emplace(std::string(sql), CacheEntry{stmt, true}).first->second;
        return Stmt(this, stmt, &entry.in_use);
    }
    // The cached copy is busy (a nested use of the same SQL) or the cache is full: hand out a
    // private one, finalised when its Stmt goes out of scope.
    return Stmt(this, stmt, nullptr);
}

Result<void> Db::exec(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string m = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return error_of(db_, rc, m);
    }
    return {};
}

Result<void> Db::keep_linked(const std::filesystem::path& path) {
    linked_ = TRY(LinkedFile::of(db_, path));
    return {};
}

std::int64_t Db::last_insert_id() const { return sqlite3_last_insert_rowid(db_); }
std::int64_t Db::changes() const { return sqlite3_changes64(db_); }
bool Db::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }
AppError Db::last_error() const { return error_of(db_, sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)); }

Result<WriteTx> WriteTx::begin(Db& db) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.check_linked());
    Result<void> r;
    {
        // It takes the write lock and writes nothing itself, yet SQLite counts it as a write.
        UncheckedWrites begin_itself(db);
        r = db.exec("BEGIN IMMEDIATE");
    }
    if (!r) return std::move(r).error();
    ++db.write_scopes_;
    return WriteTx(&db);
}

WriteTx::~WriteTx() {
    if (!db_) return;
    if (db_->in_transaction()) (void)db_->exec("ROLLBACK");
    --db_->write_scopes_;
}

Result<void> WriteTx::commit() {
    Db* db = db_;
    // A second commit, or one on a moved-from guard, has no transaction left to end.
    if (!db) return AppError::internal("commit without an open write transaction");
    db_ = nullptr;
    --db->write_scopes_;
    auto r = db->exec("COMMIT");
    if (!r && db->in_transaction()) (void)db->exec("ROLLBACK");
    return r;
}

// Both ends run as cached statements: a run of reads is often short (a status call), and parsing
// "BEGIN" and "COMMIT" afresh each time would cost as much as some of its reads.
Result<ReadTx> ReadTx::begin(Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto r = db.run("BEGIN");
    if (!r) return std::move(r).error();
    return ReadTx(&db);
}

ReadTx::~ReadTx() {
    if (db_ && db_->in_transaction()) (void)db_->run("COMMIT");
}

Result<Preview> Preview::begin(Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto r = db.exec("SAVEPOINT preview");
    if (!r) return std::move(r).error();
    ++db.write_scopes_;
    return Preview(&db);
}

Preview::~Preview() {
    if (!db_) return;
    (void)db_->exec("ROLLBACK TO preview; RELEASE preview");
    --db_->write_scopes_;
}

}  // namespace tdm::db
