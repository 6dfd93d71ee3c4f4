/*
 * Keeps an owed step as one row of app_meta: owing it writes the row, reading it answers the row's
 * value, and clearing it deletes the row.
 */
#include "db/owed_steps.h"

#include "db/contracts.h"

namespace tdm::db {

namespace {

// Owing a step again replaces its detail, so a step has one mark at most.
constexpr std::string_view kOweStep =
    "INSERT INTO app_meta (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kReadStep = "SELECT value FROM app_meta WHERE key = ?1";
constexpr std::string_view kClearStep = "DELETE FROM app_meta WHERE key = ?1";

// These texts are stored in shop files: changing one would orphan the marks already written.
std::string_view key_of(OwedStep step) {
    switch (step) {
        case OwedStep::restore_record: return "owed_restore_record";
        case OwedStep::kept_copies_check: return "owed_kept_copies_check";
    }
    return {};
}

}  // namespace

Result<void> owe_step(Db& db, OwedStep step, std::string_view detail) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kOweStep, key_of(step), detail);
}

Result<std::optional<std::string>> owed_step(Db& db, OwedStep step) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kReadStep, key_of(step));
}

Result<void> clear_owed_step(Db& db, OwedStep step) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kClearStep, key_of(step));
}

}  // namespace tdm::db
