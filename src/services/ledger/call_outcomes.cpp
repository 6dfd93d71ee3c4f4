#include "services/ledger/call_outcomes.h"

#include "core/instant.h"
#include "core/text_checks.h"
#include "util/invariant_check.h"

namespace tdm::ledger {

Result<void> record_call_outcome(db::Db& db, std::int64_t schedule_id, repo::Outcome outcome, const std::string& note,
                                 const std::string& at, std::optional<std::int64_t> user_id) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TDM_ASSERT(db.in_write_transaction(), "a writer called outside its caller's write transaction");
    const bool dismiss = outcome == repo::Outcome::not_interested;
    if (!TRY(repo::touch_reminder(db, schedule_id, dismiss, at))) return AppError::not_found();
    const std::string uuid = new_ulid_at(at);
    std::string trimmed = TRY(require_max_len(note, text_limits::kDueOutcomeNote));
    return repo::insert_outcome(db, {.uuid = uuid,
                                     .scheduleId = schedule_id,
                                     .outcome = outcome,
                                     .note = std::move(trimmed),
                                     .at = at,
                                     .userId = user_id});
}

}  // namespace tdm::ledger
