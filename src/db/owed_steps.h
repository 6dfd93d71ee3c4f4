// The steps a start owes a shop file that came from elsewhere, kept as marks in the file itself
// (app_meta), so that they are owed by the file and not by the start that brought it in: a start
// cut off before a step commits (a kill, a power cut) leaves its mark to the next start.
//
// Invariants:
//  1. A mark is written in the same transaction as what makes the step owed (the migrations), or
//     into a staged copy before that copy takes the place of the shop's file (a restore).
//  2. A mark is cleared only in, or after, the transaction that did its step; a step done twice
//     (its mark cleared by a transaction after the step's own) does nothing the second time.
// REQUIRES (all): connection locked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::db {

enum class OwedStep {
    // A restore's record: the whole shop's reminders marked for a rebuild and "restore_db" in the
    // audit log. Its detail is the restore's request as JSON (empty when it could not be read).
    restore_record,
    // The kept tables compared with their rows and rebuilt where they differ (a restored or
    // migrated file). No detail.
    kept_copies_check,
};

Result<void> owe_step(Db& db, OwedStep step, std::string_view detail = "");
// The detail of an owed step; nothing when the step is not owed.
Result<std::optional<std::string>> owed_step(Db& db, OwedStep step);
Result<void> clear_owed_step(Db& db, OwedStep step);

}  // namespace tdm::db
