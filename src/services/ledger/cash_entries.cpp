/*
 * Books and voids manual entries in the cash drawer. Both operations check that the affected day
 * is open before they write, then change the cash book and finish with an audit entry in the same
 * transaction. An opening differs from the other kinds in that it first replaces what the day
 * already had.
 */
#include "services/ledger/cash_entries.h"

#include "core/instant.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/ledger/cash_close.h"

namespace tdm::ledger {

namespace {

Result<std::string> entry_note(const CashEntryRequest& entry) {
    const std::string note = TRY(require_max_len(entry.note, text_limits::kCashbookEntryNote));
    const bool needs_note = entry.kind == repo::CashKind::other_in || entry.kind == repo::CashKind::other_out;
    // Tests the text that require_max_len returned, which is also what gets stored, rather than
    // the raw request.
    if (needs_note && note.empty()) return AppError::validation("errors.cashNote");
    return note;
}

}  // namespace

Result<void> add_cash_entry(db::Db& db, const std::string& day, const CashEntryRequest& entry, const std::string& at,
                            std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(access::ensure_day_open(db, day));
    const bool opening = entry.kind == repo::CashKind::opening;
    // Zero passes for an opening alone, where it means that the earlier opening is to be cleared.
    if (!cash_amount_allowed(entry.amountPaisa) || (entry.amountPaisa == 0 && !opening)) {
        return AppError::validation("errors.paymentAmount");
    }
    const std::string note = TRY(entry_note(entry));
    // Runs before the insert, since afterwards it would also hit the new opening.
    if (opening) TRY(repo::replace_openings(db, day, at, user_id));
    // An opening of 0 ends with no new row, yet the audit entry below is still written.
    if (entry.amountPaisa != 0) {
        TRY(repo::insert_cash_entry(db, {.uuid = new_ulid_at(at),
                                         .businessDate = day,
                                         .kind = entry.kind,
                                         .amountPaisa = entry.amountPaisa,
                                         .note = note,
                                         .at = at,
                                         .userId = user_id}));
    }
    return audit::write_audit(db, at, user_id,
                              {"cash", "cash_book", 0, std::nullopt,
                               Json{{"amountPaisa", entry.amountPaisa}, {"kind", to_text(entry.kind)}}, std::nullopt});
}

Result<std::string> void_cash_entry(db::Db& db, std::int64_t id, const std::string& why, const std::string& at,
                                    std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto day = TRY(repo::live_entry_date(db, id));
    if (!day) return AppError::not_found();
    // The day comes from the stored entry, so an entry of an earlier day is judged by that day's
    // state and not by today's.
    TRY(access::ensure_day_open(db, *day));
    TRY(repo::void_cash_entry(db, id, at, user_id, why));
    TRY(audit::write_audit(db, at, user_id, {"void", "cash_book", id, std::nullopt, std::nullopt, why}));
    return *day;
}

}  // namespace tdm::ledger
