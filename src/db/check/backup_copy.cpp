#include "db/check/backup_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "core/file_error.h"
#include "db/check/backup_copy_check.h"
#include "db/check/backup_copy_writes.h"
#include "db/check/untrusted_file.h"
#include "db/contracts.h"
#include "export/staged_file.h"
#include "util/file_calls.h"
#include "util/live_shop_file.h"

namespace tdm::db {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUncheckedSuffix = ".unchecked";

// Closes a backup handle that was not finished (a failure between steps).
struct BackupHandle {
    sqlite3_backup* handle = nullptr;
    const SourceAccess* source = nullptr;
    ~BackupHandle() {
        if (handle) (*source)([&](Db&) { sqlite3_backup_finish(handle); });
    }
};

// What the copy needs to know of its source, read while the source is held.
struct SourceFacts {
    std::string file;  // empty for a database without a file
    // A writable database file in write-ahead-log mode, which a connection of its own can read
    // beside the source's writers. A read-only source has no writers to let in.
    bool read_beside = false;
    std::int64_t mmap_size = 0;
};

SourceFacts facts_of(Db& db) {
    SourceFacts facts;
    const char* file = sqlite3_db_filename(db.handle(), "main");
    if (!file || !*file) return facts;
    facts.file = file;
    auto mode = db.query_text("PRAGMA main.journal_mode");
    facts.read_beside = mode && mode->value_or("") == "wal" && sqlite3_db_readonly(db.handle(), "main") == 0;
    auto mapped = db.query_int("PRAGMA main.mmap_size");
    facts.mmap_size = mapped ? mapped->value_or(0) : 0;
    return facts;
}

AppError copy_error(sqlite3* destination, int code) {
    return sqlite_error(code, std::string("backup copy failed: ") + sqlite3_errmsg(destination));
}

AppError locked_error(int retries) {
    return AppError::database("backup copy failed: the database stayed locked by another program through " +
                              std::to_string(retries) + " retries");
}

// Copies a database in write-ahead-log mode from a connection of its own, in one step: one read
// transaction, so the copy is the database as one commit left it. Writers on other connections
// go on meanwhile (a reader never blocks them in that mode), so nobody waits for the copy. A
// reader that meets a lock held by another program waits up to `busy_wait` times `busy_retries`.
Result<void> copy_snapshot(const SourceFacts& source, Db& destination, const CopyPacing& pacing) {
    auto reader = TRY(Db::open_existing(source.file));
    const auto busy_ms = pacing.busy_wait.count() * pacing.busy_retries;
    // Read without a memory map: the copy runs beside the counter (at start on the background
    // thread), and every page a map had read would count towards the program's resident memory
    // until the copy ends.
    TRY(reader->exec("PRAGMA query_only = 1; PRAGMA busy_timeout = " + std::to_string(busy_ms) +
                     "; PRAGMA mmap_size = 0"));
    sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", reader->handle(), "main");
    if (!backup) return copy_error(destination.handle(), sqlite3_errcode(destination.handle()));
    const int rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return locked_error(pacing.busy_retries);
    if (rc != SQLITE_DONE) return copy_error(destination.handle(), rc);
    if (finished != SQLITE_OK) return copy_error(destination.handle(), finished);
    return {};
}

// Copies a database in any other mode through its own connection, held for one step at a time:
// a reader beside it would block its writers, so writes come in between the steps instead.
Result<void> copy_in_steps(const SourceAccess& source, BackupHandle& backup, Db& destination,
                           const CopyPacing& pacing) {
    if (!backup.handle) return copy_error(destination.handle(), sqlite3_errcode(destination.handle()));
    int busy_tries = 0;
    for (;;) {
        int rc = SQLITE_OK;
        int finished = SQLITE_OK;
        // The last step and the finish share one hold of the source, so the copy is the source as
        // it stood at its last step.
        source([&](Db&) {
            rc = sqlite3_backup_step(backup.handle, pacing.pages_per_step);
            if (rc == SQLITE_DONE) finished = sqlite3_backup_finish(std::exchange(backup.handle, nullptr));
        });
        if (rc == SQLITE_DONE) {
            if (finished != SQLITE_OK) return copy_error(destination.handle(), finished);
            return {};
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++busy_tries > pacing.busy_retries) return locked_error(pacing.busy_retries);
            std::this_thread::sleep_for(pacing.busy_wait);
            continue;
        }
        if (rc != SQLITE_OK) return copy_error(destination.handle(), rc);
        busy_tries = 0;
        std::this_thread::sleep_for(pacing.between_steps);
    }
}

// Copies every page of the source into `destination`; answers what it learnt of the source.
Result<SourceFacts> copy_pages(const SourceAccess& source, Db& destination, const CopyPacing& pacing) {
    SourceFacts facts;
    Result<void> linked;
    BackupHandle backup{nullptr, &source};
    source([&](Db& db) {
        linked = db.check_linked();
        if (!linked) return;
        facts = facts_of(db);
        if (!facts.read_beside) backup.handle = sqlite3_backup_init(destination.handle(), "main", db.handle(), "main");
    });
    TRY(linked);
    if (facts.read_beside) {
        TRY(copy_snapshot(facts, destination, pacing));
    } else {
        TRY(copy_in_steps(source, backup, destination, pacing));
    }
    return facts;
}

Result<void> sync_file(const fs::path& path) {
    auto& calls = files::file_calls();
    const int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    const bool synced = fd >= 0 && calls.sync(fd) == 0;
    const int error = errno;
    if (fd >= 0) calls.close(fd);
    if (!synced) return file_call_error(error, "cannot sync " + path.string() + ": " + std::strerror(error));
    return {};
}

// A "file:" name for the path with the given query. Every byte outside the unreserved set is
// percent-encoded, so "?", "#" and "%" in a folder name stay part of the path.
std::string file_uri(const fs::path& path, const std::string& query) {
    static const char* kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri + "?" + query;
}

// Writes the copy into the empty file `temporary` and leaves it a single file with no companions;
// answers what it learnt of the source.
Result<SourceFacts> write_temporary(const SourceAccess& source, const fs::path& temporary, const CopyPacing& pacing) {
    auto copy = TRY(Db::open(file_uri(temporary, std::string("vfs=") + gathered_writes_vfs())));
    // A half-written temporary file is worth nothing, so it needs no journal and no syncs while it
    // is written. The finished file is synced once, beside its check.
    TRY(copy->exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"));
    const SourceFacts facts = TRY(copy_pages(source, *copy, pacing));
    // A copy without a single table is of no shop: never a backup, whatever else went wrong.
    if (TRY(copy->query_int("SELECT count(*) FROM sqlite_schema WHERE type = 'table'")).value_or(0) == 0) {
        return AppError::database("the copy of " + facts.file + " holds no tables");
    }
    TRY(copy->query_text("PRAGMA journal_mode = DELETE"));
    if (int rc = flush_gathered_writes(copy->handle()); rc != SQLITE_OK) return copy_error(copy->handle(), rc);
    return facts;
}

bool same_device(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// Syncs the copy and checks it at the same time (the sync on a thread of its own when one can be
// started): the check reads the pages from memory while the sync mostly waits for the disk. The
// copy is read through a memory map as far as the program maps its own database, but only where it
// lies on the same device: a map turns a read error into a crash, and a copy on a stick pulled out
// during its check must fail as an error.
Result<void> sync_and_check(const fs::path& temporary, const SourceFacts& source) {
    auto synced = std::async(std::launch::async | std::launch::deferred, [&] { return sync_file(temporary); });
    const std::int64_t mapped = !source.file.empty() && same_device(source.file, temporary) ? source.mmap_size : 0;
    auto checked = check_backup_copy(temporary, mapped);
    auto sync_result = synced.get();
    if (!checked) return checked;
    return sync_result;
}

}  // namespace

// Read-only, never creating the file, its schema distrusted before anything reads it.
Result<std::unique_ptr<Db>> open_read_only(const fs::path& path) {
    // Its close would drop the shop connection's locks on the file (util/live_shop_file.h).
    if (files::is_live_shop_file(path)) return AppError::io("the live shop's own file is no copy: " + path.string());
    auto db = TRY(Db::open(file_uri(path, "mode=ro")));
    if (int rc = distrust_schema(db->handle()); rc != SQLITE_OK)
        return sqlite_error(rc, "cannot distrust the schema of " + path.string());
    return db;
}

fs::path unchecked_copy_path(const fs::path& destination) { return destination.string() + kUncheckedSuffix; }

bool is_unchecked_copy(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::size_t suffix = std::strlen(kUncheckedSuffix);
    return name.size() > suffix && name.compare(name.size() - suffix, suffix, kUncheckedSuffix) == 0;
}

fs::path checked_name_of(const fs::path& unchecked) {
    const std::string name = unchecked.string();
    return name.substr(0, name.size() - std::strlen(kUncheckedSuffix));
}

// A file no longer linked where the shop keeps it is not copied: its copy would be taken for the
// shop's data, or, where a reader opened the path afresh, be some other file's.
Result<void> source_linked(const SourceAccess& source) {
    Result<void> linked;
    source([&](Db& db) { linked = db.check_linked(); });
    return linked;
}

Result<PendingCopy> write_unchecked_copy(const SourceAccess& source, const fs::path& folder, const CopyPacing& pacing) {
    auto copy = TRY(PendingCopy::make_in(folder));
    TRY(write_temporary(source, copy.path(), pacing));
    TRY(sync_file(copy.path()));
    return copy;
}

Result<void> check_copy(const fs::path& unchecked, std::stop_token stop) {
    auto checked = check_backup_copy(unchecked, 0, stop);
    if (!checked && !stop.stop_requested()) remove_side_files(unchecked);
    return checked;
}

Result<PendingCopy> write_checked_copy(const SourceAccess& source, const fs::path& folder, const CopyPacing& pacing) {
    auto copy = TRY(PendingCopy::make_in(folder));
    const SourceFacts facts = TRY(write_temporary(source, copy.path(), pacing));
    TRY(sync_and_check(copy.path(), facts));
    return copy;
}

Result<void> write_backup_copy(const SourceAccess& source, const fs::path& destination, const CopyPacing& pacing) {
    if (!exports::is_writable_target(destination)) {
        return AppError::io("the copy's destination is not a regular file: " + destination.string());
    }
    auto copy = TRY(write_checked_copy(source, destination.parent_path(), pacing));
    return copy.replace(destination);
}

Result<void> write_backup_copy(Db& source, const fs::path& destination) {
    TDM_REQUIRES_LOCK(source);
    return write_backup_copy([&](const std::function<void(Db&)>& use) { use(source); }, destination);
}

}  // namespace tdm::db
