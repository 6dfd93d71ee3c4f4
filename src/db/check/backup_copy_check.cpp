#include "db/check/backup_copy_check.h"

#include <sqlite3.h>

#include <optional>
#include <string>

#include "db/check/interrupt_on_stop.h"
#include "db/check/piecewise_check.h"
#include "db/check/untrusted_file.h"
#include "db/connection.h"
#include "db/sqlite_setup.h"

namespace tdm::db {

namespace fs = std::filesystem;

namespace {

AppError corrupt() { return AppError::validation("errors.backupCorrupt"); }

}  // namespace

Result<void> full_integrity_check(const fs::path& file, std::int64_t mmap_size, std::stop_token stop) {
    set_up_sqlite();
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = distrust_schema(handle);
    if (rc == SQLITE_OK && mmap_size > 0) {
        rc = sqlite3_exec(handle, ("PRAGMA mmap_size = " + std::to_string(mmap_size)).c_str(), nullptr, nullptr,
                          nullptr);
    }
    std::optional<InterruptOnStop> interrupt(std::in_place, handle, stop);
    sqlite3_stmt* stmt = nullptr;
    if (rc == SQLITE_OK && !stop.stop_requested()) {
        rc = sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    }
    std::string answer;
    if (rc == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        answer = text ? reinterpret_cast<const char*>(text) : "";
    }
    AppError error = sqlite_error(rc, std::string("database check failed: ") +
                                          (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc)));
    sqlite3_finalize(stmt);
    interrupt.reset();
    sqlite3_close_v2(handle);
    // An interrupted walk may have left pages unvisited, which the pragma would call a fault.
    if (stop.stop_requested()) return check_stopped();
    // A check stopped by a page too damaged to read has found a fault like any other.
    if ((rc & 0xff) == SQLITE_CORRUPT) return corrupt();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return error;
    if (answer != "ok") return corrupt();
    return {};
}

Result<void> check_backup_copy(const fs::path& file, std::int64_t mmap_size, std::stop_token stop) {
    // The copy is checked on read-only connections, where the pragma leaves the CHECK constraints
    // out: a value the shop's own database holds does not fail its backup.
    switch (TRY(check_in_pieces(file, mmap_size, CheckDepth::integrity, CheckConstraints::left_out, stop))) {
        case PiecewiseVerdict::sound: return {};
        case PiecewiseVerdict::faulty: return corrupt();
        case PiecewiseVerdict::not_in_pieces: break;
    }
    return full_integrity_check(file, mmap_size, stop);
}

}  // namespace tdm::db
