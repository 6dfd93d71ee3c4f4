/*
 * Starts and ends the shop's cash-drawer shift, with every check and write inside the caller's
 * transaction. Both functions look up the same open shift: a start refuses when there is one, an
 * end needs one. Ending first reads the expected cash from the day's cash view, then closes the
 * row with that figure and the count, and last writes the audit entry.
 */
#include "services/ledger/shifts.h"

#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/access/users.h"
#include "db/repo/ledger/cashbook.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/ledger/cash_close.h"
#include "services/ledger/cash_day.h"

namespace tdm::ledger {

Result<void> start_shift(db::Db& db, const std::string& today, std::int64_t user_id, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(access::ensure_day_open(db, today));
    if (TRY(repo::open_shift(db))) return AppError::validation("errors.shiftOpen");
    return repo::insert_shift(db, new_ulid_at(at), today, user_id, at);
}

Result<EndedShift> end_shift(db::Db& db, std::int64_t user_id, Role role, const ShiftCount& count, Instant now,
                             const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    auto shift = TRY(repo::open_shift(db));
    if (!shift) return AppError::validation("errors.noShift");
    // Only a cashier is held to their own shift; any other role may end one that somebody else
    // started.
    if (shift->userId != user_id && role == Role::cashier) return AppError::forbidden();
    if (!cash_amount_allowed(count.countedPaisa)) return AppError::validation("errors.paymentAmount");
    EndedShift ended{.id = shift->id, .businessDate = TRY(stored_date(shift->businessDate))};
    // The expectation at this instant, as the open shift shows it, is what the end keeps.
    const std::string today = TRY(business_date(db, now));
    // Read before the shift is ended below, while it still counts as open. The view is asked for
    // the shift's own business date, which differs from today when the shift was started on an
    // earlier one.
    const auto before = TRY(cash_day_view(db, ended.businessDate, today, at));
    for (const auto& s : before.shifts) {
        if (s.id == shift->id) ended.expectedPaisa = s.expectedPaisa;
    }
    const std::string note = TRY(require_max_len(count.note, text_limits::kShiftNote));
    // The row itself is not used: the lookup is there so that its failure stops the end before
    // anything is written.
    if (count.handedToUserId) TRY(repo::user_auth_row(db, *count.handedToUserId));
    TRY(repo::end_shift(db, {.id = shift->id,
                             .at = at,
                             .expectedPaisa = ended.expectedPaisa,
                             .countedPaisa = count.countedPaisa,
                             .handedToUserId = count.handedToUserId,
                             .note = note}));
    TRY(audit::write_audit(db, at, user_id,
                           {"end_shift", "shift", ended.id, std::nullopt,
                            Json{{"countedPaisa", count.countedPaisa}, {"expectedPaisa", ended.expectedPaisa}},
                            std::nullopt}));
    return ended;
}

}  // namespace tdm::ledger
