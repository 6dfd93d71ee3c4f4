#include "services/ledger/cash_day.h"

#include "core/calendar.h"
#include "core/money.h"
#include "db/contracts.h"
#include "services/business_day.h"

namespace tdm::ledger {

namespace {

// Opening and expected cash of each shift, in order of start: a shift starts with what the one
// before it counted (or was expected to hold) and expects that plus the movements from its start
// up to its end, or up to now while it is open. The stored expectation of an ended shift stands.
Result<std::vector<repo::Shift>> shifts_with_cash(std::vector<repo::ShiftRow> rows,
                                                  const std::vector<repo::CashMove>& moves, std::int64_t opening,
                                                  const std::string& now_text) {
    std::vector<repo::Shift> out;
    out.reserve(rows.size());
    std::int64_t running = opening;
    for (auto& row : rows) {
        repo::Shift shift = std::move(row.shift);
        shift.openingPaisa = running;
        const std::string& end = shift.endedAt ? *shift.endedAt : now_text;
        __int128 sum = 0;
        for (const auto& move : moves) {
            if (move.at >= shift.startedAt && move.at < end) sum += move.amountPaisa;
        }
        shift.expectedPaisa =
            row.storedExpectedPaisa ? *row.storedExpectedPaisa : TRY(money::checked_narrow(sum + shift.openingPaisa));
        running = shift.countedPaisa ? *shift.countedPaisa : shift.expectedPaisa;
        out.push_back(std::move(shift));
    }
    return out;
}

}  // namespace

std::optional<std::string> canonical_date(std::string_view text) {
    if (text.size() != 10) return std::nullopt;
    auto date = calendar::leading_date(text);
    if (!date) return std::nullopt;
    return calendar::date_text(*date);
}

Result<CashDay> cash_day_view(db::Db& db, const std::string& date, const std::string& today,
                              const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    CashDay day;
    day.businessDate = date;
    day.isToday = date == today;
    day.summary = TRY(summarize(db, date));
    day.movements = TRY(repo::cash_moves(db, date));
    day.entries = TRY(repo::live_cash_entries(db, date));
    day.shifts =
        TRY(shifts_with_cash(TRY(repo::day_shifts(db, date)), day.movements, day.summary.openingPaisa, now_text));
    day.close = TRY(repo::load_day_close(db, date));
    return day;
}

Result<std::string> resolve_business_day(db::Db& db, Role role, const std::optional<std::string>& date, Instant now) {
    TDM_REQUIRES_LOCK(db);
    const std::string today = TRY(business_date(db, now));
    if (!date) return today;
    auto day = canonical_date(*date);
    if (!day) return AppError::validation("errors.dateFormat");
    if (*day > today) return AppError::validation("errors.dateInFuture");
    if (*day < today && role == Role::cashier) return AppError::forbidden();
    return *day;
}

}  // namespace tdm::ledger
