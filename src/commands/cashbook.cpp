#include "commands/cashbook.h"

#include "commands/write.h"
#include "core/instant.h"
#include "core/text_checks.h"
#include "db/repo/access/users.h"
#include "db/repo/jobcards/jobcards.h"
#include "db/repo/settings.h"
#include "services/access/clock_guard.h"
#include "services/business_day.h"

namespace tdm::commands::cashbook {

namespace {

using ledger::kMostCashPaisa;

bool cash_amount_allowed(std::int64_t amount) { return amount >= 0 && amount <= kMostCashPaisa; }

// The view every cash-day writer answers with, `date` judged against today's business date.
Result<ledger::CashDay> view_after(WriteScope& w, const std::string& date) {
    const std::string today = TRY(business_date(w.db, w.now));
    return ledger::cash_day_view(w.db, date, today, w.at);
}

Result<std::string> entry_note(const CashEntryInput& input) {
    const std::string note = TRY(require_max_len(input.note, text_limits::kCashbookEntryNote));
    const bool needs_note = input.kind == repo::CashKind::other_in || input.kind == repo::CashKind::other_out;
    if (needs_note && note.empty()) return AppError::validation("errors.cashNote");
    return note;
}

// The shop's note and coin values; a setting that is no array of integers allows none.
Result<std::vector<std::int64_t>> shop_denominations(AppState& state) {
    auto conn = state.lock_db();
    return TRY(repo::load_regional_settings(*conn)).cashDenominations;
}

}  // namespace

Result<ledger::CashDay> cash_day(AppState& state, const Caller& caller, std::optional<std::string> date) {
    auto conn = state.lock_db();
    const std::string day = TRY(ledger::resolve_business_day(*conn, caller.user.role, date, caller.now));
    const std::string today = TRY(business_date(*conn, caller.now));
    return ledger::cash_day_view(*conn, day, today, instant_text(caller.now));
}

Result<ledger::CashDay> add_cash_entry(AppState& state, const Caller& caller, CashEntryInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        const std::string day = TRY(business_date(w.db, w.now));
        TRY(access::ensure_day_open(w.db, day));
        const bool opening = input.kind == repo::CashKind::opening;
        if (!cash_amount_allowed(input.amountPaisa) || (input.amountPaisa == 0 && !opening)) {
            return AppError::validation("errors.paymentAmount");
        }
        const std::string note = TRY(entry_note(input));
        if (opening) TRY(repo::replace_openings(w.db, day, w.at, caller.user.id));
        if (input.amountPaisa != 0) {
            TRY(repo::insert_cash_entry(w.db, {.uuid = new_ulid_at(w.at),
                                               .businessDate = day,
                                               .kind = input.kind,
                                               .amountPaisa = input.amountPaisa,
                                               .note = note,
                                               .at = w.at,
                                               .userId = caller.user.id}));
        }
        TRY(w.audit({"cash", "cash_book", 0, std::nullopt,
                     Json{{"amountPaisa", input.amountPaisa}, {"kind", to_text(input.kind)}}, std::nullopt}));
        return ledger::cash_day_view(w.db, day, day, w.at);
    });
}

Result<ledger::CashDay> void_cash_entry(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        auto day = TRY(repo::live_entry_date(w.db, id));
        if (!day) return AppError::not_found();
        TRY(access::ensure_day_open(w.db, *day));
        TRY(repo::void_cash_entry(w.db, id, w.at, caller.user.id, why));
        TRY(w.audit({"void", "cash_book", id, std::nullopt, std::nullopt, why}));
        return view_after(w, TRY(stored_date(*day)));
    });
}

Result<ledger::CashDay> close_day(AppState& state, const Caller& caller, ledger::CloseDayInput input) {
    if (!cash_amount_allowed(input.countedPaisa)) return AppError::validation("errors.paymentAmount");
    // The notes are checked before the day: a bad count is reported even for a closed day.
    std::optional<std::string> notes_json;
    if (input.denominations) {
        const auto allowed = TRY(shop_denominations(state));
        notes_json = TRY(ledger::counted_notes_json(input.denominations, input.countedPaisa, allowed));
    }
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        const std::string day = TRY(ledger::resolve_business_day(w.db, caller.user.role, input.businessDate, w.now));
        const auto stored = TRY(ledger::close_business_day(w.db, day, input, notes_json, caller.user.id, w.at));
        TRY(w.audit({"close", "day", 0, std::nullopt,
                     Json{{"countedPaisa", input.countedPaisa},
                          {"date", day},
                          {"differencePaisa", stored.differencePaisa},
                          {"expectedPaisa", stored.summary.expectedPaisa}},
                     std::nullopt}));
        return view_after(w, day);
    });
}

Result<ledger::CashDay> reopen_day(AppState& state, const Caller& caller, std::string businessDate,
                                   std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        auto day = ledger::canonical_date(businessDate);
        if (!day) return AppError::validation("errors.dateFormat");
        if (!TRY(repo::reopen_day_close(w.db, *day, w.at, caller.user.id, why))) {
            return AppError::validation("errors.dayNotClosed");
        }
        TRY(w.audit({"reopen", "day", 0, std::nullopt, Json{{"date", *day}}, why}));
        return view_after(w, *day);
    });
}

Result<ledger::CashDay> start_shift(AppState& state, const Caller& caller) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        const std::string today = TRY(business_date(w.db, w.now));
        TRY(access::ensure_day_open(w.db, today));
        if (TRY(repo::open_shift(w.db))) return AppError::validation("errors.shiftOpen");
        TRY(repo::insert_shift(w.db, new_ulid_at(w.at), today, caller.user.id, w.at));
        return ledger::cash_day_view(w.db, today, today, w.at);
    });
}

Result<ledger::CashDay> end_shift(AppState& state, const Caller& caller, EndShiftInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        auto shift = TRY(repo::open_shift(w.db));
        if (!shift) return AppError::validation("errors.noShift");
        if (shift->userId != caller.user.id && caller.user.role == Role::cashier) return AppError::forbidden();
        if (!cash_amount_allowed(input.countedPaisa)) return AppError::validation("errors.paymentAmount");
        const std::string day = TRY(stored_date(shift->businessDate));
        // The expectation at this instant, as the open shift shows it, is what the end keeps.
        const auto before = TRY(view_after(w, day));
        std::int64_t expected = 0;
        for (const auto& s : before.shifts) {
            if (s.id == shift->id) expected = s.expectedPaisa;
        }
        const std::string note = TRY(require_max_len(input.note, text_limits::kShiftNote));
        // Any user may take the drawer over, an inactive one too, but only one that exists.
        if (input.handedToUserId) TRY(repo::user_auth_row(w.db, *input.handedToUserId));
        TRY(repo::end_shift(w.db, {.id = shift->id,
                                   .at = w.at,
                                   .expectedPaisa = expected,
                                   .countedPaisa = input.countedPaisa,
                                   .handedToUserId = input.handedToUserId,
                                   .note = note}));
        TRY(w.audit({"end_shift", "shift", shift->id, std::nullopt,
                     Json{{"countedPaisa", input.countedPaisa}, {"expectedPaisa", expected}}, std::nullopt}));
        return view_after(w, day);
    });
}

Result<std::vector<repo::TipRow>> add_tip(AppState& state, const Caller& caller, std::int64_t invoiceId,
                                          std::int64_t staffId, std::int64_t amountPaisa) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::TipRow>> {
        auto invoice_day = TRY(repo::live_invoice_date(w.db, invoiceId));
        if (!invoice_day) return AppError::not_found();
        TRY(access::ensure_day_open(w.db, *invoice_day));
        if (!TRY(repo::staff_is_active(w.db, staffId))) return AppError::validation("errors.staffGone");
        if (amountPaisa < 1 || amountPaisa > kMostCashPaisa) return AppError::validation("errors.paymentAmount");
        TRY(repo::insert_tip(w.db, new_ulid_at(w.at), invoiceId, staffId, amountPaisa, w.at));
        TRY(w.audit({"tip", "invoice", invoiceId, std::nullopt, Json{{"amountPaisa", amountPaisa}, {"staffId", staffId}},
                     std::nullopt}));
        return repo::list_tip_rows(w.db, invoiceId, false);
    });
}

Result<std::vector<repo::TipRow>> list_tips(AppState& state, std::optional<std::int64_t> invoiceId) {
    auto conn = state.lock_db();
    return repo::list_tip_rows(*conn, invoiceId, !invoiceId);
}

Result<std::vector<repo::TipRow>> pay_tips(AppState& state, const Caller& caller, std::int64_t staffId) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::TipRow>> {
        const std::string today = TRY(business_date(w.db, w.now));
        TRY(access::ensure_day_open(w.db, today));
        const std::int64_t paid = TRY(repo::pay_out_tips(w.db, staffId, w.at, today, caller.user.id));
        if (paid == 0) return AppError::validation("errors.noTips");
        TRY(w.audit({"pay_tips", "staff", staffId, std::nullopt, Json{{"tips", paid}}, std::nullopt}));
        return repo::list_tip_rows(w.db, std::nullopt, true);
    });
}

}  // namespace tdm::commands::cashbook
