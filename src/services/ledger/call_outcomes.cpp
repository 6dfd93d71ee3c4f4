/*
 * Logs the result of a reminder call: the reminder itself is updated first, then an outcome row
 * pointing at it is inserted.
 */
#include "services/ledger/call_outcomes.h"

#include "core/instant.h"
#include "core/text_checks.h"
#include "db/contracts.h"

namespace tdm::ledger {

Result<void> record_call_outcome(db::Db& db, std::int64_t schedule_id, repo::Outcome outcome, const std::string& note,
                                 const std::string& at, std::optional<std::int64_t> user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    const bool dismiss = outcome == repo::Outcome::not_interested;
    // A false answer means there is no such reminder, and it stops the call before an outcome row
    // is written.
    if (!TRY(repo::touch_reminder(db, schedule_id, dismiss, at))) return AppError::not_found();
    const std::string uuid = new_ulid_at(at);
    // A note that is too long fails after the reminder was touched, so the caller has to roll back
    // on error.
    std::string trimmed = TRY(require_max_len(note, text_limits::kDueOutcomeNote));
    return repo::insert_outcome(db, {.uuid = uuid,
                                     .scheduleId = schedule_id,
                                     .outcome = outcome,
                                     .note = std::move(trimmed),
                                     .at = at,
                                     .userId = user_id});
}

}  // namespace tdm::ledger
