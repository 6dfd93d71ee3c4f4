// The cash drawer: cash_day, add_cash_entry, void_cash_entry, close_day, reopen_day,
// start_shift, end_shift, add_tip, list_tips, pay_tips.
//
// Every command that changes the cash day answers with the CashDay of the date it changed, built
// inside its transaction. A closed business day refuses every write dated on it until an admin
// reopens it. The tip commands answer a list of tips so the screen redraws from the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/ledger/cashbook.h"
#include "db/repo/ledger/cashbook_tips.h"
#include "services/app_state.h"
#include "services/ledger/cash_close.h"
#include "services/ledger/cash_day.h"

namespace tdm::commands::cashbook_commands {

struct CashEntryInput {
    repo::CashKind kind = repo::CashKind::opening;
    std::int64_t amountPaisa = 0;
    std::string note;
};
TDM_DOCS(CashEntryInput, "A manual movement of the cash drawer, booked on today's business date.",
         {"amountPaisa", "0 to 10,000,000,000; 0 only for an opening, which then clears the day's opening."},
         {"note", "At most 200 characters; required for other_in and other_out."})
TDM_RECORD(CashEntryInput, kind, amountPaisa, note)

struct EndShiftInput {
    std::int64_t countedPaisa = 0;
    std::optional<std::int64_t> handedToUserId;
    std::string note;
};
TDM_DOCS(EndShiftInput, "The end of the open shift.", {"countedPaisa", "0 to 10,000,000,000."},
         {"handedToUserId", "The user who takes the drawer over; null for nobody."},
         {"note", "At most 200 characters."})
TDM_RECORD(EndShiftInput, countedPaisa, handedToUserId, note)

// A cashier sees only today.
Result<ledger::CashDay> cash_day(AppState& state, const Caller& caller, std::optional<std::string> date);
// An opening replaces the day's earlier one; an opening of 0 only clears it.
Result<ledger::CashDay> add_cash_entry(AppState& state, const Caller& caller, CashEntryInput input);
Result<ledger::CashDay> void_cash_entry(AppState& state, const Caller& caller, std::int64_t id, std::string reason);
// Runs the due recurring expenses, the points expiry and the reminder schedule, then stores the
// day's figures; a cashier closes only today.
Result<ledger::CashDay> close_day(AppState& state, const Caller& caller, ledger::CloseDayInput input);
Result<ledger::CashDay> reopen_day(AppState& state, const Caller& caller, std::string businessDate, std::string reason);
// At most one shift is open in the whole shop.
Result<ledger::CashDay> start_shift(AppState& state, const Caller& caller);
// Ends the one open shift, storing the cash expected at this instant beside the count; a cashier
// ends only a shift the cashier started. Answers the shift's own business day.
Result<ledger::CashDay> end_shift(AppState& state, const Caller& caller, EndShiftInput input);
// Answers every tip of the invoice.
Result<std::vector<repo::TipRow>> add_tip(AppState& state, const Caller& caller, std::int64_t invoiceId,
                                          std::int64_t staffId, std::int64_t amountPaisa);
// The invoice's tips, or every unpaid tip when no invoice is given.
Result<std::vector<repo::TipRow>> list_tips(AppState& state, std::optional<std::int64_t> invoiceId);
// Pays the staff member every unpaid tip; answers the tips still unpaid after it.
Result<std::vector<repo::TipRow>> pay_tips(AppState& state, const Caller& caller, std::int64_t staffId);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::cashbook_commands
