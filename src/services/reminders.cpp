/*
 * Works out which reminders should be open and brings the stored ones in line.
 * rebuild_reminder_schedule runs five producers that append to one candidate list, then upserts
 * every candidate and closes the open reminders whose source key is not in the list. A rule or
 * module that is switched off therefore closes its reminders, since its producer adds nothing.
 * Each source key names the event behind the reminder, so a new event brings a new key. Dates pass
 * through leading_date and add_days, which answer nothing for unreadable or out-of-range values; a
 * row left without a due date is skipped.
 */
#include "services/reminders.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "db/repo/reminders.h"
#include "services/modules.h"
#include "core/instant.h"
#include "util/ulid.h"

namespace tdm::reminders {

namespace {

using repo::ReminderCandidate;
using repo::ReminderKind;
using Candidates = std::vector<ReminderCandidate>;
using Wide = __int128;

// Stand in for a missing or non-positive daily distance, and for a credit rule that leaves its
// threshold or age unset.
constexpr std::int64_t kDefaultDailyKm = 50;
constexpr std::int64_t kDefaultCreditThresholdPaisa = 50'000;
constexpr std::int64_t kDefaultCreditMinAgeDays = 15;

// Brings a 128-bit result back to 64 bits, or answers nothing if it does not fit, so odometer sums
// and differences cannot wrap.
std::optional<std::int64_t> narrow(Wide value) {
    if (value < std::numeric_limits<std::int64_t>::min() || value > std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

// A missing date gives way to the other one. The two checks are needed because an empty optional
// compares as less than any date, so a plain minimum would pick the missing one.
std::optional<Date> earlier(std::optional<Date> a, std::optional<Date> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// Empty, zero and negative values all count as not set. This also keeps a daily distance of 0 from
// becoming a divisor.
bool positive(std::optional<std::int64_t> v) { return v && *v > 0; }

// Due on the earlier of the last visit plus the rule's interval and the row's own expected date;
// either alone is enough. A last visit on 1 March with an interval of 30 days and an expected
// visit on 20 March is due on 20 March. Without a readable last visit the row is dropped, even if
// it has an expected date.
Result<void> produce_service_due(db::Db& db, std::optional<std::int64_t> customer, bool vehicles_on,
                                 Candidates& out) {
    auto rule = TRY(repo::load_reminder_rule(db, ReminderKind::service_due));
    if (!vehicles_on || !rule.isEnabled) return {};
    if (!TRY(modules::is_module_on(db, Module::service_due))) return {};
    for (const auto& row : TRY(repo::service_sources(db, customer))) {
        auto last_visit = leading_date(row.lastVisitDate);
        if (!last_visit) continue;
        std::optional<Date> by_interval;
        if (positive(rule.intervalDays)) by_interval = add_days(*last_visit, *rule.intervalDays);
        std::optional<Date> expected;
        if (row.expectedVisitDate) expected = leading_date(*row.expectedVisitDate);
        auto due = earlier(by_interval, expected);
        if (!due) continue;
        // The key holds the last visit as stored, so a later visit changes the key and the
        // reminder for the earlier visit is closed.
        out.push_back({ReminderKind::service_due, row.customerId, row.vehicleId, std::nullopt, std::nullopt,
                       date_text(*due), row.nextDueKm, std::nullopt,
                       "service:" + std::to_string(row.vehicleId) + ":" + row.lastVisitDate});
    }
    return {};
}

// Estimates when the vehicle will have covered the rule's distance since the row's date. The rule
// must have a positive distance; there is no default for it.
Result<void> produce_rotation_due(db::Db& db, std::optional<std::int64_t> customer, bool vehicles_on,
                                  Candidates& out) {
    auto rule = TRY(repo::load_reminder_rule(db, ReminderKind::rotation_due));
    if (!vehicles_on || !rule.isEnabled) return {};
    if (!TRY(modules::is_module_on(db, Module::tyre_specs)) || !positive(rule.intervalKm)) return {};
    std::int64_t interval_km = *rule.intervalKm;
    for (const auto& row : TRY(repo::rotation_sources(db, customer))) {
        auto base = leading_date(row.businessDate);
        if (!base) continue;
        auto due = due_date_from_km(*base, interval_km, row.dailyKm);
        // A reading so large that the due distance cannot be stored drops the row like a bad date.
        auto due_km = narrow(static_cast<Wide>(row.odometerKm) + interval_km);
        if (!due || !due_km) continue;
        out.push_back({ReminderKind::rotation_due, row.customerId, row.vehicleId, std::nullopt, std::nullopt,
                       date_text(*due), due_km, std::nullopt,
                       "rotation:" + std::to_string(row.vehicleId) + ":" + std::to_string(row.invoiceId)});
    }
    return {};
}

// An item can carry a due reading, a due date or both, and the earlier result counts. A due
// reading of 45000 against an odometer at 40000 and 50 a day gives 5000 / 50 - 2 = 98 days after
// the row's date.
Result<void> produce_product_due(db::Db& db, std::optional<std::int64_t> customer, Candidates& out) {
    auto rule = TRY(repo::load_reminder_rule(db, ReminderKind::product_due));
    if (!rule.isEnabled) return {};
    for (const auto& row : TRY(repo::product_sources(db, customer))) {
        auto base = leading_date(row.businessDate);
        if (!base) continue;
        std::optional<Date> by_km;
        if (row.reminderDueKm && row.odometerKm) {
            // A due reading already passed gives a negative distance, which due_date_from_km turns
            // into the base date itself. A difference that does not fit drops only this estimate,
            // and the due date can still count.
            auto km = narrow(static_cast<Wide>(*row.reminderDueKm) - *row.odometerKm);
            if (km) by_km = due_date_from_km(*base, *km, row.dailyKm);
        }
        std::optional<Date> by_date;
        if (row.reminderDueDate) by_date = leading_date(*row.reminderDueDate);
        auto due = earlier(by_date, by_km);
        if (!due) continue;
        out.push_back({ReminderKind::product_due, row.customerId, row.vehicleId, row.invoiceItemId, row.productId,
                       date_text(*due), row.reminderDueKm, std::nullopt,
                       "product:" + std::to_string(row.invoiceItemId)});
    }
    return {};
}

// Due a fixed number of days after the last visit. As in the other producers, the due date is not
// compared with today, so a candidate can be dated ahead.
Result<void> produce_dormant(db::Db& db, std::optional<std::int64_t> customer, Candidates& out) {
    auto rule = TRY(repo::load_reminder_rule(db, ReminderKind::dormant));
    if (!rule.isEnabled || !positive(rule.intervalDays)) return {};
    for (const auto& row : TRY(repo::dormant_sources(db, customer))) {
        auto last_visit = leading_date(row.lastVisitDate);
        if (!last_visit) continue;
        auto due = add_days(*last_visit, *rule.intervalDays);
        if (!due) continue;
        out.push_back({ReminderKind::dormant, row.customerId, std::nullopt, std::nullopt, std::nullopt,
                       date_text(*due), std::nullopt, std::nullopt,
                       "dormant:" + std::to_string(row.customerId) + ":" + row.lastVisitDate});
    }
    return {};
}

// Every credit settles the oldest debits first, wherever it stands in the statement: the oldest
// unpaid debit is the first one that the credits no longer cover.
Result<std::optional<Date>> oldest_unpaid_date(db::Db& db, std::int64_t customer_id) {
    auto lines = TRY(repo::statement_amounts(db, customer_id));
    Wide credit_left = 0;
    // Credits are the negative lines. They are summed before any debit is looked at, so a payment
    // late in the statement still covers an early debit.
    for (const auto& line : lines) {
        if (line.amountPaisa < 0) credit_left -= line.amountPaisa;
    }
    for (const auto& line : lines) {
        if (line.amountPaisa <= 0) continue;
        // With debits of 300 and 500 and credits of 400, the first debit leaves 100 and the second
        // leaves -400, so the second one's date is the answer. A debit covered exactly leaves 0
        // and counts as paid.
        credit_left -= line.amountPaisa;
        if (credit_left < 0) return leading_date(line.date);
    }
    return std::optional<Date>();
}

// Due on the earlier of two dates: the oldest unpaid debit plus the minimum age, which counts only
// while the balance is above the threshold, and the earliest promised date, which is not held to
// the threshold. A balance equal to the threshold is not enough.
Result<void> produce_credit_due(db::Db& db, std::optional<std::int64_t> customer, Candidates& out) {
    auto rule = TRY(repo::load_reminder_rule(db, ReminderKind::credit_due));
    if (!rule.isEnabled) return {};
    std::int64_t threshold = rule.thresholdPaisa.value_or(kDefaultCreditThresholdPaisa);
    std::int64_t min_age = rule.minAgeDays.value_or(kDefaultCreditMinAgeDays);
    for (const auto& row : TRY(repo::credit_sources(db, customer))) {
        auto oldest = TRY(oldest_unpaid_date(db, row.customerId));
        std::optional<Date> overdue;
        if (row.balancePaisa > threshold && oldest) overdue = add_days(*oldest, min_age);
        std::optional<Date> promised;
        if (auto text = TRY(repo::earliest_promise_date(db, row.customerId))) promised = leading_date(*text);
        auto due = earlier(overdue, promised);
        if (!due) continue;
        // The key follows the oldest unpaid debit, not the due date, so a changed promise or
        // balance keeps the same key while that debit stays unpaid. The due date takes its place
        // only when there is no such debit.
        out.push_back({ReminderKind::credit_due, row.customerId, std::nullopt, std::nullopt, std::nullopt,
                       date_text(*due), std::nullopt, row.balancePaisa,
                       "credit:" + std::to_string(row.customerId) + ":" + date_text(oldest ? *oldest : *due)});
    }
    return {};
}

Result<void> write_candidates(db::Db& db, const Candidates& candidates, Instant now, const std::string& now_text) {
    for (const auto& candidate : candidates) {
        TRY(repo::upsert_reminder(db, candidate, new_ulid(now), now_text));
    }
    return {};
}

// The customer must be the one the candidates were produced for. With one customer's candidates
// and no customer here, the open reminders of all the others would look unproduced and be closed.
Result<void> close_unproduced(db::Db& db, std::optional<std::int64_t> customer, const Candidates& candidates,
                              const std::string& now_text) {
    std::set<std::string> produced;
    for (const auto& candidate : candidates) produced.insert(candidate.sourceKey);
    for (const auto& row : TRY(repo::open_reminders(db, customer))) {
        if (!produced.contains(row.sourceKey)) TRY(repo::close_reminder(db, row.id, now_text));
    }
    return {};
}

}  // namespace

// Reads YYYY-MM-DD from the first ten characters and ignores the rest, so a full timestamp gives
// its date part.
std::optional<Date> leading_date(std::string_view text) {
    if (text.size() < 10) return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t count, int& out) {
        out = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (!digits(0, 4, y) || text[4] != '-' || !digits(5, 2, m) || text[7] != '-' || !digits(8, 2, d)) {
        return std::nullopt;
    }
    date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(m)}, date::day{static_cast<unsigned>(d)}};
    // Digits alone do not make a date: without this check 30 February would turn into a day in
    // March.
    if (!ymd.ok()) return std::nullopt;
    return Date{ymd};
}

// Keeps results within years 0 to 9999, which date_text writes in four digits and leading_date
// reads back. The sum is made in 128 bits so that a huge day count is refused instead of wrapping,
// and the range check also makes the cast to int fit.
std::optional<Date> add_days(Date from, std::int64_t days) {
    static const Date kFirst{date::year_month_day{date::year{0}, date::January, date::day{1}}};
    static const Date kLast{date::year_month_day{date::year{9999}, date::December, date::day{31}}};
    Wide count = static_cast<Wide>(from.time_since_epoch().count()) + days;
    if (count < kFirst.time_since_epoch().count() || count > kLast.time_since_epoch().count()) return std::nullopt;
    return Date{date::days{static_cast<int>(count)}};
}

std::string date_text(Date day) {
    date::year_month_day ymd{day};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

// Whole days needed to drive the distance, less two, but never before the base date: 5000 at 60 a
// day is 83 - 2 = 81 days, while 80 at 50 a day is 1 - 2 and falls back to the base date.
std::optional<Date> due_date_from_km(Date base, std::int64_t km, std::optional<std::int64_t> daily_km) {
    std::int64_t divisor = positive(daily_km) ? *daily_km : kDefaultDailyKm;
    Wide days = static_cast<Wide>(km) / divisor - 2;
    return add_days(base, static_cast<std::int64_t>(std::max<Wide>(days, 0)));
}

Result<std::int64_t> rebuild_reminder_schedule(db::Db& db, std::optional<std::int64_t> customer,
                                               const std::string& now_text) {
    auto now = parse_instant(now_text);
    if (!now) return AppError::internal("reminders: bad instant " + now_text);
    // Read once here because two of the producers depend on it.
    bool vehicles_on = TRY(modules::is_module_on(db, Module::vehicles));
    Candidates candidates;
    TRY(produce_service_due(db, customer, vehicles_on, candidates));
    TRY(produce_rotation_due(db, customer, vehicles_on, candidates));
    TRY(produce_product_due(db, customer, candidates));
    TRY(produce_dormant(db, customer, candidates));
    TRY(produce_credit_due(db, customer, candidates));
    // All producers have finished by now, so an error in one of them comes before any write.
    // Closing needs the full list too: run earlier, it would close reminders whose producer had
    // not had its turn.
    TRY(write_candidates(db, candidates, *now, now_text));
    TRY(close_unproduced(db, customer, candidates, now_text));
    // The count is not narrowed to the customer, even when only one was rebuilt.
    return repo::count_open_reminders(db);
}

}  // namespace tdm::reminders
