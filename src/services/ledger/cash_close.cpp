/*
 * Closes and reopens a business day. A close takes two calls: the first validates the counted cash
 * and turns the notes into JSON, the second takes that JSON, brings the day's due work up to date,
 * summarizes the drawer and stores the result. Reopening changes the stored close and leaves an
 * audit entry.
 */
#include "services/ledger/cash_close.h"

#include <algorithm>

#include "core/instant.h"
#include "core/money.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/settings.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/customers/loyalty.h"
#include "services/ledger/recurring_expenses.h"
#include "services/ledger/reminders.h"
#include "util/json.h"

namespace tdm::ledger {

namespace {

constexpr std::int64_t kMostNotesOfOneValue = 100'000;

}  // namespace

// Checks each entry before comparing the sum, so a disallowed value is reported ahead of a
// mismatch. For example, with 50000 and 10000 allowed, 3 of the first and 2 of the second make
// 170000, which must equal `counted` exactly. An empty list adds up to 0 and so passes only for a
// count of 0, whereas no list at all skips the comparison.
Result<std::optional<std::string>> counted_notes_json(const std::optional<std::vector<repo::Denomination>>& notes,
                                                      std::int64_t counted, const std::vector<std::int64_t>& allowed) {
    if (!notes) return std::optional<std::string>();
    __int128 total = 0;
    for (const auto& note : *notes) {
        if (std::find(allowed.begin(), allowed.end(), note.valuePaisa) == allowed.end()) {
            return AppError::validation("errors.denominations");
        }
        if (note.count < 0 || note.count > kMostNotesOfOneValue) return AppError::validation("errors.denominations");
        // The cast widens before multiplying; without it the product would be computed in 64 bits
        // and could overflow before reaching the sum.
        total += static_cast<__int128>(note.valuePaisa) * note.count;
    }
    // Each product is below 2^80, so no list a request can carry makes the 128-bit sum wrap.
    if (TRY(money::checked_narrow(total)) != counted) return AppError::validation("errors.denominationsMismatch");
    return std::optional<std::string>(repo::denominations_json(*notes));
}

// The amount is checked even when no notes are given; the settings are read only when there are
// notes to compare.
Result<std::optional<std::string>> checked_close_count(db::Db& db, const CloseDayInput& input) {
    TDM_REQUIRES_LOCK(db);
    if (!cash_amount_allowed(input.countedPaisa)) return AppError::validation("errors.paymentAmount");
    if (!input.denominations) return std::optional<std::string>();
    // A setting that is no array of integers allows no note at all.
    const auto allowed = TRY(repo::load_regional_settings(db)).cashDenominations;
    return counted_notes_json(input.denominations, input.countedPaisa, allowed);
}

// Neither the counted amount nor the notes are checked again here, so the caller must first pass
// the same input through checked_close_count and hand its answer in as `notes_json`.
Result<StoredClose> close_business_day(db::Db& db, const std::string& date, const CloseDayInput& input,
                                       const std::optional<std::string>& notes_json, std::int64_t user_id,
                                       const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    // Comes before the catch-up so that a closed day is refused before anything is written to it.
    TRY(access::ensure_day_open(db, date));
    TRY(recurring_expenses::run_recurring_expenses(db, date, now_text));
    TRY(loyalty::expire_loyalty_points(db, date, now_text));
    TRY(reminders::refresh_reminder_schedule(db, now_text));
    StoredClose out;
    // Has to stay below the catch-up calls: expenses they book for this day would otherwise be
    // absent from the expected cash and from the stored snapshot.
    out.summary = TRY(summarize(db, date));
    // Positive when the drawer holds too much, negative when it is short: 95000 counted against
    // 100000 expected gives -5000.
    out.differencePaisa = TRY(money::checked_sub(input.countedPaisa, out.summary.expectedPaisa));
    const std::string note = TRY(require_max_len(input.note, text_limits::kCashCloseNote));
    TRY(repo::upsert_day_close(db, {.uuid = new_ulid_at(now_text),
                                    .businessDate = date,
                                    .openingPaisa = out.summary.openingPaisa,
                                    .expectedPaisa = out.summary.expectedPaisa,
                                    .countedPaisa = input.countedPaisa,
                                    .differencePaisa = out.differencePaisa,
                                    .denominationsJson = notes_json,
                                    .summaryJson = to_answer_text(wire::write(out.summary)),
                                    .note = note,
                                    .at = now_text,
                                    .userId = user_id}));
    // A day has no numeric id, so the entry carries 0 and names the day by the date in its
    // details.
    TRY(audit::write_audit(db, now_text, user_id,
                           {"close", "day", 0, std::nullopt,
                            Json{{"countedPaisa", input.countedPaisa},
                                 {"date", date},
                                 {"differencePaisa", out.differencePaisa},
                                 {"expectedPaisa", out.summary.expectedPaisa}},
                            std::nullopt}));
    return out;
}

Result<void> reopen_business_day(db::Db& db, const std::string& date, const std::string& why, const std::string& at,
                                 std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // False means no close was there to reopen; returning here keeps the audit log free of a
    // reopening that did not happen.
    if (!TRY(repo::reopen_day_close(db, date, at, user_id, why))) return AppError::validation("errors.dayNotClosed");
    return audit::write_audit(db, at, user_id, {"reopen", "day", 0, std::nullopt, Json{{"date", date}}, why});
}

}  // namespace tdm::ledger
