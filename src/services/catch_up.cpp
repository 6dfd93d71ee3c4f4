/*
 * Runs the work that fell due while the shop was closed, either in one write transaction or in
 * several short ones. Both ways start with run_due_expenses_and_points, which passes the clock
 * gate before it writes, and then bring the reminder schedule up to date. The piecewise way reads
 * what is pending, and for a whole-shop rebuild the plan too, under read snapshots that end before
 * the next write transaction begins.
 */
#include "services/catch_up.h"

#include "db/contracts.h"
#include "services/access/clock_guard.h"
#include "services/app_state.h"
#include "services/business_day.h"
#include "services/customers/loyalty.h"
#include "services/ledger/recurring_expenses.h"
#include "services/ledger/reminders.h"

namespace tdm::catch_up {

namespace {

// REQUIRES: inside the caller's write transaction.
Result<void> run_due_expenses_and_points(db::Db& conn, Instant now, const std::string& now_text) {
    // Must stay first: the business day below is worked out from `now`, and both the expenses and
    // the expiry act on that day.
    TRY(access::require_trusted_clock(conn, now));
    const std::string today = TRY(business_date(conn, now));
    TRY(recurring_expenses::run_recurring_expenses(conn, today, now_text));
    TRY(loyalty::expire_loyalty_points(conn, today, now_text));
    return {};
}

}  // namespace

// One transaction for all three, so that a failure of any leaves none of them written.
Result<void> catch_up_on_startup(db::Db& conn, Instant now, const std::string& now_text) {
    TDM_REQUIRES_NO_TRANSACTION(conn);
    auto tx = TRY(db::WriteTx::begin(conn));
    TRY(run_due_expenses_and_points(conn, now, now_text));
    TRY(reminders::refresh_reminder_schedule(conn, now_text));
    return tx.commit();
}

Result<void> catch_up_in_pieces(db::Db& conn, Instant now, const std::string& now_text,
                                const std::function<void()>& between_pieces, std::size_t schedule_rows) {
    TDM_REQUIRES_NO_TRANSACTION(conn);
    {
        auto tx = TRY(db::WriteTx::begin(conn));
        TRY(run_due_expenses_and_points(conn, now, now_text));
        // Committed here so that a failure in the reminder work below cannot undo the expenses and
        // points.
        TRY(tx.commit());
    }
    // The lambda's scope closes the read snapshot on return; only the result outlives it, so no
    // transaction is open when between_pieces runs.
    const auto pending = TRY([&]() -> Result<reminders::PendingRebuild> {
        auto snapshot = TRY(db::ReadTx::begin(conn));
        return reminders::pending_rebuild(conn);
    }());
    if (pending.empty()) return {};
    if (!pending.wholeShop) {
        between_pieces();
        auto tx = TRY(db::WriteTx::begin(conn));
        TRY(reminders::refresh_reminder_schedule(conn, now_text));
        return tx.commit();
    }
    auto plan = TRY([&]() -> Result<reminders::SchedulePlan> {
        auto snapshot = TRY(db::ReadTx::begin(conn));
        return reminders::SchedulePlan::make(conn, now_text);
    }());
    // At 2000 rows a piece, a schedule of 5000 rows takes at least three transactions, with
    // between_pieces called before each.
    while (!plan.finished()) {
        between_pieces();
        auto tx = TRY(db::WriteTx::begin(conn));
        TRY(plan.write_piece(conn, schedule_rows));
        TRY(tx.commit());
    }
    return {};
}

Result<void> catch_up_on_startup(AppState& state, Instant now, const std::string& now_text) {
    // conn keeps the connection locked until the whole catch-up has returned.
    auto conn = state.lock_db();
    return catch_up_on_startup(*conn, now, now_text);
}

}  // namespace tdm::catch_up
