#include "db/migrations.h"

#include <string>

#include "db/contracts.h"
#include "db/owed_steps.h"
#include "util/log.h"

namespace tdm::db {

Result<int> read_schema_version(Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stored = TRY(db.query_int("PRAGMA user_version"));
    return static_cast<int>(stored.value_or(0));
}

Result<void> check_schema_version(int version) {
    if (version < 0) return AppError::migration("negative schema version " + std::to_string(version));
    if (version > kSchemaVersion) {
        return AppError::migration("database schema version " + std::to_string(version) +
                                   " is newer than this program's " + std::to_string(kSchemaVersion));
    }
    return {};
}

Result<void> migrate(Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stored = read_schema_version(db);
    if (!stored) return AppError::migration(stored.error().display());
    const int version = *stored;
    TRY(check_schema_version(version));
    if (version == kSchemaVersion) return {};

    // The migrations run in one transaction of their own, with the schema's version set inside it.
    UncheckedWrites schema_work(db);
    if (auto r = db.exec("BEGIN DEFERRED"); !r) return AppError::migration(r.error().display());
    for (const auto& m : embedded_migrations()) {
        if (m.number <= version) continue;
        if (auto r = db.exec(m.sql); !r) {
            (void)db.exec("ROLLBACK");
            return AppError::migration("migration " + std::string(m.name) + " failed: " + r.error().detail());
        }
    }
    // A file brought forward never keeps its kept tables as they came: the start that opens it
    // compares them, and the mark makes the next start do it when this one is cut off first.
    if (auto r = owe_step(db, OwedStep::kept_copies_check); !r) {
        (void)db.exec("ROLLBACK");
        return AppError::migration(r.error().display());
    }
    std::string set_version = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (auto r = db.exec(set_version); !r) {
        (void)db.exec("ROLLBACK");
        return AppError::migration(r.error().display());
    }
    if (auto r = db.exec("COMMIT"); !r) {
        (void)db.exec("ROLLBACK");
        return AppError::migration(r.error().display());
    }
    log::info("tdm_lib::db::migrations", "Database migrated to version " + std::to_string(kSchemaVersion));
    return {};
}

}  // namespace tdm::db
