/*
 * Carries the cash drawer's and tips' commands from the command table to the ledger services, and
 * answers with what the screen redraws from. Reads query a connection from lock_db. Writes run in
 * a lambda given to run_write, which supplies w.db, w.now and w.at; the answer is queried on the
 * same w.db after the ledger call, so it includes the change just made. A TRY that fails ends the
 * function or lambda with that error, so later steps don't run. The bodies test no permission: the
 * guards named in bindings() run first, and the caller's role is passed on where the choice of day
 * or shift depends on it.
 */
#include "commands/cashbook.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/instant.h"
#include "core/text_checks.h"
#include "services/business_day.h"
#include "services/ledger/cash_entries.h"
#include "services/ledger/shifts.h"
#include "services/ledger/tips.h"

namespace tdm::commands::cashbook_commands {

namespace {

// The view every cash-day writer answers with, `date` judged against today's business date.
Result<ledger::CashDay> view_after(WriteScope& w, const std::string& date) {
    // Today comes from w.now, not from `date`, so a change to an older day is answered as that day
    // seen from today.
    const std::string today = TRY(business_date(w.db, w.now));
    return ledger::cash_day_view(w.db, date, today, w.at);
}

}  // namespace

Result<ledger::CashDay> cash_day(AppState& state, const Caller& caller, std::optional<std::string> date) {
    auto conn = state.lock_db();
    // The day, today and the view's instant derive from the one caller.now, so a call made as the
    // business day changes can't mix two days.
    const std::string day = TRY(ledger::resolve_business_day(*conn, caller.user.role, date, caller.now));
    const std::string today = TRY(business_date(*conn, caller.now));
    return ledger::cash_day_view(*conn, day, today, instant_text(caller.now));
}

Result<ledger::CashDay> add_cash_entry(AppState& state, const Caller& caller, CashEntryInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        // The input carries no date: the entry is booked on today's business date, which is why
        // the view below takes `day` both as the date shown and as today.
        const std::string day = TRY(business_date(w.db, w.now));
        TRY(ledger::add_cash_entry(w.db, day,
                                   {.kind = input.kind, .amountPaisa = input.amountPaisa, .note = input.note}, w.at,
                                   caller.user.id));
        return ledger::cash_day_view(w.db, day, day, w.at);
    });
}

Result<ledger::CashDay> void_cash_entry(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    // Checked before run_write, so a refused reason starts no write.
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        // The ledger answers the day the entry was booked on, which may be past: voiding
        // yesterday's entry answers yesterday's view, not today's.
        const std::string day = TRY(ledger::void_cash_entry(w.db, id, why, w.at, caller.user.id));
        return view_after(w, TRY(stored_date(day)));
    });
}

Result<ledger::CashDay> close_day(AppState& state, const Caller& caller, ledger::CloseDayInput input) {
    // The count is checked before the day: a bad count is reported even for a closed day.
    std::optional<std::string> notes_json;
    {
        // The inner block ends conn's life before run_write begins, so this handle isn't held
        // while the write uses its own. notes_json is declared outside because the write stores
        // it.
        auto conn = state.lock_db();
        notes_json = TRY(ledger::checked_close_count(*conn, input));
    }
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        const std::string day = TRY(ledger::resolve_business_day(w.db, caller.user.role, input.businessDate, w.now));
        TRY(ledger::close_business_day(w.db, day, input, notes_json, caller.user.id, w.at));
        return view_after(w, day);
    });
}

Result<ledger::CashDay> reopen_day(AppState& state, const Caller& caller, std::string businessDate,
                                   std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        // A text that is no date ends the write here, before the ledger is called. No role is
        // passed on, unlike in close_day, because the command is bound to kAdmin.
        auto day = ledger::canonical_date(businessDate);
        if (!day) return AppError::validation("errors.dateFormat");
        TRY(ledger::reopen_business_day(w.db, *day, why, w.at, caller.user.id));
        return view_after(w, *day);
    });
}

Result<ledger::CashDay> start_shift(AppState& state, const Caller& caller) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        const std::string today = TRY(business_date(w.db, w.now));
        TRY(ledger::start_shift(w.db, today, caller.user.id, w.at));
        return ledger::cash_day_view(w.db, today, today, w.at);
    });
}

Result<ledger::CashDay> end_shift(AppState& state, const Caller& caller, EndShiftInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CashDay> {
        // The answer uses the shift's own business day: a shift started yesterday and ended today
        // shows yesterday's view.
        const auto ended = TRY(ledger::end_shift(w.db, caller.user.id, caller.user.role,
                                                 {.countedPaisa = input.countedPaisa,
                                                  .handedToUserId = input.handedToUserId,
                                                  .note = input.note},
                                                 w.now, w.at));
        return view_after(w, ended.businessDate);
    });
}

Result<std::vector<repo::TipRow>> add_tip(AppState& state, const Caller& caller, std::int64_t invoiceId,
                                          std::int64_t staffId, std::int64_t amountPaisa) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::TipRow>> {
        TRY(ledger::add_tip(w.db, invoiceId, staffId, amountPaisa, w.at, caller.user.id));
        // False asks for paid tips too, so the answer is the invoice's whole list and not just the
        // new tip.
        return repo::list_tip_rows(w.db, invoiceId, false);
    });
}

Result<std::vector<repo::TipRow>> list_tips(AppState& state, std::optional<std::int64_t> invoiceId) {
    auto conn = state.lock_db();
    // The flag restricts the list to unpaid tips. Invoice 42 gives (42, false), its tips paid or
    // not; no invoice gives (null, true), the unpaid tips across invoices.
    return repo::list_tip_rows(*conn, invoiceId, !invoiceId);
}

Result<std::vector<repo::TipRow>> pay_tips(AppState& state, const Caller& caller, std::int64_t staffId) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::TipRow>> {
        const std::string today = TRY(business_date(w.db, w.now));
        TRY(ledger::pay_tips(w.db, staffId, today, w.at, caller.user.id));
        // These are the arguments list_tips uses without an invoice, so the answer holds other
        // staff's unpaid tips and isn't limited to staffId.
        return repo::list_tip_rows(w.db, std::nullopt, true);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Keys are matched to parameters by position, and the compiler checks only their number.
    // Swapping "invoiceId" and "staffId" in add_tip would still compile, since both are integers,
    // and would read each into the other's parameter.
    return {
        bind_command<&cash_day>("cash_day", kSession, {"date"}).reads(),
        bind_command<&add_cash_entry>("add_cash_entry", kSession, {"input"}).writing(stale::cash()),
        bind_command<&void_cash_entry>("void_cash_entry", kManager, {"id", "reason"}).writing(stale::cash()),
        bind_command<&close_day>("close_day", kSession, {"input"}).writing(stale::cash()),
        bind_command<&reopen_day>("reopen_day", kAdmin, {"businessDate", "reason"}).writing(stale::cash()),
        bind_command<&start_shift>("start_shift", kSession).writing(stale::cash()),
        bind_command<&end_shift>("end_shift", kSession, {"input"}).writing(stale::cash()),
        bind_command<&add_tip>("add_tip", kSession, {"invoiceId", "staffId", "amountPaisa"})
            .writing({"tips", "cashDay"}),
        bind_command<&list_tips>("list_tips", kSession, {"invoiceId"}).reads(),
        bind_command<&pay_tips>("pay_tips", kManager, {"staffId"}).writing(stale::cash()),
    };
}

}  // namespace tdm::commands::cashbook_commands
