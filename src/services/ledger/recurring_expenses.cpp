#include "services/ledger/recurring_expenses.h"

#include <algorithm>

#include "core/calendar.h"
#include "core/instant.h"
#include "db/contracts.h"
#include "db/repo/ledger/expenses.h"
#include "services/access/clock_guard.h"

namespace tdm::recurring_expenses {

namespace {

// A parent's window ends this many days after its own date, however late the run.
constexpr std::int64_t kWindowDays = 3660;

using repo::Recurring;

bool is_due(Recurring every, calendar::Date day) {
    const date::year_month_day ymd{day};
    const bool first_of_month = ymd.day() == date::day{1};
    const unsigned month = static_cast<unsigned>(ymd.month());
    switch (every) {
        case Recurring::none: return false;
        case Recurring::daily: return true;
        case Recurring::weekly: return date::weekday{day} == date::Monday;
        case Recurring::monthly: return first_of_month;
        case Recurring::quarterly: return first_of_month && month % 3 == 1;
        case Recurring::yearly: return first_of_month && month == 1;
    }
    return false;
}

// The copies of one parent up to `last`; a closed day (or a failed check of it) is passed over,
// so a later run makes that copy once the day is reopened.
Result<std::int64_t> copy_parent(db::Db& db, const repo::RecurringParent& parent, calendar::Date run_date,
                                 const std::string& now_text) {
    auto own = calendar::leading_date(parent.businessDate);
    if (!own || parent.businessDate.size() != 10) return 0;
    const Recurring every = repo::parse_recurring(parent.interval);
    auto first = calendar::add_days(*own, 1);
    auto cap = calendar::add_days(*own, kWindowDays);
    if (!first || !cap) return 0;
    const calendar::Date last = std::min(*cap, run_date);
    std::int64_t made = 0;
    for (calendar::Date day = *first; day <= last; day += date::days{1}) {
        if (!is_due(every, day)) continue;
        const std::string text = calendar::date_text(day);
        if (!access::ensure_day_open(db, text)) continue;
        made += TRY(repo::insert_recurring_copy(db, parent.id, new_ulid_at(now_text), text, now_text));
    }
    return made;
}

}  // namespace

Result<std::int64_t> run_recurring_expenses(db::Db& db, const std::string& run_date, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    auto until = calendar::leading_date(run_date);
    if (!until) return AppError::internal("recurring expenses: run date is no calendar date");
    std::int64_t made = 0;
    for (const auto& parent : TRY(repo::recurring_parents(db))) made += TRY(copy_parent(db, parent, *until, now_text));
    return made;
}

}  // namespace tdm::recurring_expenses
