/*
 * Checks and limits the date span of two follow-up queries, then passes them to the database as
 * date text. Receipts take both ends from the caller, while promises start from the business date
 * and are marked overdue after the read.
 */
#include "services/ledger/dues_follow_up.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/calendar.h"
#include "db/contracts.h"
#include "services/business_day.h"

namespace tdm::ledger {

namespace {

constexpr std::int64_t kWidestRecoveryDays = 3660;
constexpr std::int64_t kLongestPromiseDays = 365;

// A calendar date written exactly "YYYY-MM-DD".
std::optional<calendar::Date> calendar_date(std::string_view text) {
    if (text.size() != 10) return std::nullopt;
    return calendar::leading_date(text);
}

}  // namespace

Result<std::vector<repo::RecoveryRow>> recovered_payments(db::Db& db, const std::string& date_from,
                                                          const std::string& date_to) {
    TDM_REQUIRES_LOCK(db);
    auto from = calendar_date(date_from);
    if (!from) return AppError::validation("errors.dateFormat");
    auto to = calendar_date(date_to);
    if (!to) return AppError::validation("errors.dateFormat");
    // The order is tested first, because a reversed span has a negative length and would pass the
    // second test. Equal dates are fine; a difference of 3660 days passes and 3661 is refused.
    if (*from > *to || (*to - *from).count() > kWidestRecoveryDays) return AppError::validation("errors.dateRange");
    return repo::recovery_rows(db, calendar::date_text(*from), calendar::date_text(*to));
}

Result<std::vector<repo::PromiseRow>> promised_payments(db::Db& db, Instant now, std::int64_t days) {
    TDM_REQUIRES_LOCK(db);
    const std::string today = TRY(business_date(db, now));
    auto today_date = calendar_date(today);
    if (!today_date) return AppError::internal("business date is no date: " + today);
    // Out-of-range values are pulled in, not refused: -5 becomes 0 and 400 becomes 365.
    auto until = calendar::add_days(*today_date, std::clamp<std::int64_t>(days, 0, kLongestPromiseDays));
    if (!until) return AppError::internal("promise bound leaves the calendar");
    auto rows = TRY(repo::promise_rows(db, calendar::date_text(*until)));
    // Text order equals date order for YYYY-MM-DD, so no parsing is needed. A promise for today
    // itself is not yet overdue.
    for (auto& row : rows) row.overdue = row.promissoryDate < today;
    return rows;
}

}  // namespace tdm::ledger
