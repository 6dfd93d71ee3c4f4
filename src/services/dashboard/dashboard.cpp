/*
 * Gathers the home screen's figures for one business day from many small reads on one locked
 * connection. dashboard_rights turns a user into three flags, and read_dashboard tests them before
 * it starts the reads behind the takings and the graphs. Dates go to the queries as text and
 * become day values for arithmetic, with day_of and text_of converting between the two. The first
 * read that fails ends the call, so a caller gets a complete dashboard or an error.
 */
#include "services/dashboard/dashboard.h"

#include <unordered_map>

#include "db/contracts.h"
#include "db/repo/access/permissions.h"
#include "services/ledger/cash_summary.h"
#include "services/ledger/customer_due_list.h"
#include "services/modules.h"
#include "services/reports/period_summary.h"
#include "services/reports/report_dates.h"

namespace tdm::dashboard {

namespace {

constexpr int kVehicleDays = 7;
constexpr int kExpiryDays = 30;
constexpr int kSeriesDays = 30;

using Day = date::sys_days;

// Unreadable text becomes an error here, so callers can do day arithmetic on the result without
// testing it again.
Result<Day> day_of(const std::string& text) {
    auto day = reports::parse_report_date(text);
    if (!day) return AppError::internal("not a business date: " + text);
    return Day{*day};
}

std::string text_of(Day day) { return reports::report_date_text(date::year_month_day{day}); }

// The Monday of the week holding `day` (the day itself on a Monday).
Day week_start(Day day) { return day - (date::weekday{day} - date::Monday); }

repo::ReportFilter period(std::string from, std::string to) {
    repo::ReportFilter filter;
    filter.dateFrom = std::move(from);
    filter.dateTo = std::move(to);
    return filter;
}

Result<DashStats> read_stats(db::Db& db, const std::string& today, bool cost) {
    // Both ends of a period are inclusive, so the same date twice means a single day.
    const auto summary = TRY(reports::period_summary(db, period(today, today)));
    const auto cash = TRY(ledger::summarize(db, today));
    DashStats stats;
    stats.salesPaisa = summary.salesPaisa;
    stats.invoices = summary.invoices;
    stats.averagePaisa = summary.invoices == 0 ? 0 : summary.salesPaisa / summary.invoices;
    stats.returnsPaisa = summary.returnsPaisa;
    stats.cashExpectedPaisa = cash.expectedPaisa;
    stats.receivablesPaisa = summary.receivablesPaisa;
    if (cost) stats.grossProfitPaisa = summary.grossProfitPaisa;
    return stats;
}

// The count when the module is on, else none.
template <typename Count>
Result<std::optional<std::int64_t>> when_on(db::Db& db, Module module, Count count) {
    // The count comes as a callable so that its query doesn't run at all for a module that is off.
    if (!TRY(modules::is_module_on(db, module))) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(TRY(count()));
}

Result<std::int64_t> reminders_due(db::Db& db, const std::string& today) {
    std::int64_t total = 0;
    for (const auto& kind : TRY(ledger::open_reminder_count(db, today))) total += kind.count;
    return total;
}

Result<Attention> read_attention(db::Db& db, Day day) {
    const auto today = text_of(day);
    Attention attention;
    const auto stock = TRY(repo::stock_attention(db));
    attention.lowStock = stock.lowStock;
    attention.belowZero = stock.belowZero;
    const auto vehicles_until = text_of(day + date::days{kVehicleDays});
    // The lambda captures by reference, which holds because when_on calls it before returning.
    attention.vehiclesDue =
        TRY(when_on(db, Module::vehicles, [&] { return repo::count_vehicles_due(db, vehicles_until); }));
    attention.promisesDue = TRY(repo::count_promises_due(db, today));
    attention.remindersDue = TRY(reminders_due(db, today));
    attention.jobsOpen = TRY(when_on(db, Module::job_cards, [&] { return repo::count_open_jobs(db); }));
    const auto expiry_until = text_of(day + date::days{kExpiryDays});
    attention.expiring =
        TRY(when_on(db, Module::batches_expiry, [&] { return repo::count_expiring(db, expiry_until); }));
    return attention;
}

Result<DashGraphs> read_graphs(db::Db& db, Day day) {
    // Today is one of the 30 days, so the series starts 29 days back: for 2024-03-30 it starts on
    // 2024-03-01.
    const auto first = text_of(day - date::days{kSeriesDays - 1});
    const auto today = text_of(day);
    DashGraphs graphs;
    // All three series use the same first and last day, so a given index means the same date in
    // each.
    graphs.sales = TRY(day_series(db, first, today, repo::DayMeasure::sales));
    graphs.invoices = TRY(day_series(db, first, today, repo::DayMeasure::invoices));
    graphs.customers = TRY(day_series(db, first, today, repo::DayMeasure::customers));
    return graphs;
}

}  // namespace

Result<DashboardRights> dashboard_rights(db::Db& db, const UserPublic& user) {
    TDM_REQUIRES_LOCK(db);
    // Answered before the permission read, so an admin needs no stored row.
    if (user.role == Role::admin) return DashboardRights{true, true, true};
    const auto flags = TRY(repo::load_permissions(db, user.id));
    // The values are matched by position to stats, graphs and cost; reordering the struct's fields
    // would silently swap rights.
    return DashboardRights{flags.showDashboardStats, flags.showDashboardGraphs, flags.canAddInventory};
}

Result<Dashboard> read_dashboard(db::Db& db, const std::string& today, const DashboardRights& rights) {
    TDM_REQUIRES_LOCK(db);
    // Parsed before any read, so a bad date fails without running a query.
    const auto day = TRY(day_of(today));
    Dashboard dashboard;
    dashboard.today = today;
    if (rights.stats) dashboard.stats = TRY(read_stats(db, today, rights.cost));
    dashboard.attention = TRY(read_attention(db, day));
    // On Wednesday 2024-03-13 this covers Monday the 11th to the 13th; on a Monday it covers that
    // day alone.
    dashboard.bestSellers = TRY(repo::best_sellers(db, period(text_of(week_start(day)), today)));
    if (rights.graphs) dashboard.graphs = TRY(read_graphs(db, day));
    return dashboard;
}

Result<std::vector<Point>> day_series(db::Db& db, const std::string& first, const std::string& last,
                                      repo::DayMeasure measure) {
    TDM_REQUIRES_LOCK(db);
    std::unordered_map<std::string, std::int64_t> by_day;
    // The keys must be written just as text_of writes dates, or the lookup below misses and the
    // day shows 0.
    for (auto& row : TRY(repo::day_values(db, measure, period(first, last)))) by_day[std::move(row.date)] = row.value;
    const auto from = TRY(day_of(first));
    const auto to = TRY(day_of(last));
    std::vector<Point> points;
    // Walks the calendar, not the rows: values 5 on the 1st and 2 on the 3rd give 5, 0, 2. When
    // first is after last the result is empty.
    for (auto day = from; day <= to; day += date::days{1}) {
        auto label = text_of(day);
        auto found = by_day.find(label);
        const std::int64_t value = found == by_day.end() ? 0 : found->second;
        // The label is moved only now, after the lookup that needed it.
        points.push_back({std::move(label), value});
    }
    return points;
}

}  // namespace tdm::dashboard
