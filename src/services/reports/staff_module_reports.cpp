// Staff and module reports: commission, targets, serials, tyre sizes, parts by vehicle, wash packages, memberships,
// labour, coupons, loyalty, exchanges, variants.
#include <string>
#include <vector>

#include "db/repo/reports/sales_targets.h"
#include "db/repo/reports/staff_report_rows.h"
#include "db/repo/reports/staff_sales.h"
#include "services/reports/grouped_rows.h"
#include "services/reports/product_sales.h"
#include "services/reports/report_dates.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

using report_table::ColKind;
using report_table::ReportId;

namespace {

// Reversed entries (of edited, deleted or returned bills) are left out; deleted staff keep their
// rows. Commission of a bill that left anything on account is not "on paid bills".
Result<Table> commission_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::commission_rows,
                      {plain("staff", ColKind::text), totalled("lines", ColKind::count),
                       totalled("commission", ColKind::money), totalled("onPaidBills", ColKind::money)});
}

std::int64_t month_index(std::int64_t year, std::int64_t month) { return year * 12 + month - 1; }

// The amounts of the months whose index lies from `first` to `last`, both included.
std::int64_t sum_month_targets(const std::vector<repo::StaffMonthTarget>& rows, std::int64_t first, std::int64_t last) {
    std::int64_t sum = 0;
    for (const auto& row : rows) {
        auto index = month_index(row.year, row.month);
        if (index >= first && index <= last) sum += row.targetPaisa;
    }
    return sum;
}

// Every month the range touches counts its whole target, against the sales of the days inside the
// range only. Staff with neither a target nor sales are left out.
Result<Table> targets_rows(db::Db& db, const repo::ReportFilter& filter) {
    Table table{{plain("staff", ColKind::text), totalled("target", ColKind::money),
                 totalled("achieved", ColKind::money), plain("percent", ColKind::percent)},
                {}};
    auto from = parse_report_date(filter.dateFrom);
    auto to = parse_report_date(filter.dateTo);
    if (!from || !to) return AppError::validation("errors.dateFormat");
    auto first = month_index(static_cast<int>(from->year()), static_cast<unsigned>(from->month()));
    auto last = month_index(static_cast<int>(to->year()), static_cast<unsigned>(to->month()));
    const auto achieved_by_staff = TRY(repo::staff_sales_achieved_all(db, filter.dateFrom, filter.dateTo));
    for (const auto& person : TRY(repo::live_staff_by_name(db))) {
        if (filter.staffId && *filter.staffId != person.id) continue;
        auto target = sum_month_targets(TRY(repo::staff_month_targets(db, person.id)), first, last);
        auto found = achieved_by_staff.find(person.id);
        auto achieved = found == achieved_by_staff.end() ? 0 : found->second;
        if (target == 0 && achieved == 0) continue;
        table.rows.push_back({text_cell(person.name), value_cell(target), value_cell(achieved),
                              value_cell(target >= 1 ? basis_points(achieved, target) : 0)});
    }
    return table;
}

// Every serial ever recorded, whatever its status; no filter applies. A serial sold and then
// returned still shows the invoice that sold it.
Result<Table> serials_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::serial_rows,
                      {plain("serial", ColKind::text), plain("product", ColKind::text), plain("status", ColKind::text),
                       plain("po", ColKind::text), plain("supplier", ColKind::text), plain("invoice", ColKind::text),
                       plain("soldOn", ColKind::date), plain("customer", ColKind::text)});
}

// Only lines of products with a tyre size.
Result<Table> tyre_sizes_rows(db::Db& db, const repo::ReportFilter& filter) {
    return product_keyed_sales_rows(db, filter, repo::ProductKey::tyre_size, false, "tyreSize");
}

Result<Table> parts_by_vehicle_rows(db::Db& db, const repo::ReportFilter& filter) {
    return grouped_sales_rows(db, filter, repo::kPartLinesByVehicle, "vehicle");
}

Result<Table> variants_rows(db::Db& db, const repo::ReportFilter& filter) {
    return grouped_sales_rows(db, filter, repo::kOptionLinesByVariant, "variant");
}

// Supplies at today's cost; the profit and margin are those of the sales less the supplies.
Result<Table> wash_packages_rows(db::Db& db, const repo::ReportFilter& filter) {
    Table table{{plain("package", ColKind::text), totalled("qty", ColKind::qty),
                 totalled("fromMemberships", ColKind::qty), totalled("sales", ColKind::money),
                 totalled("supplies", ColKind::money)},
                {}};
    table.rows = TRY(repo::wash_package_rows(db, filter, table.columns));
    table.columns.push_back(totalled("profit", ColKind::money));
    table.columns.push_back(plain("margin", ColKind::percent));
    for (auto& row : table.rows) {
        auto sales = *row[3].value;
        auto profit = sales - *row[4].value;
        row.push_back(value_cell(profit));
        row.push_back(value_cell(basis_points(profit, sales)));
    }
    return table;
}

// Washes used count every membership of the plan; the active count and the washes left describe now.
Result<Table> memberships_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::membership_rows,
                      {plain("plan", ColKind::text), totalled("qty", ColKind::qty), totalled("sales", ColKind::money),
                       totalled("washesUsed", ColKind::count), plain("activeNow", ColKind::count),
                       plain("washesLeft", ColKind::count)});
}

// Labour lines are service lines without a product, so any product restriction leaves none.
Result<Table> labour_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::labour_rows,
                      {plain("mechanic", ColKind::text), totalled("lines", ColKind::count),
                       totalled("jobs", ColKind::count), totalled("labour", ColKind::money)});
}

// Only bills the coupon actually discounted; deleted coupons keep their rows.
Result<Table> coupons_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::coupon_rows,
                      {plain("coupon", ColKind::text), totalled("bills", ColKind::count),
                       totalled("discount", ColKind::money), totalled("sales", ColKind::money)});
}

// Bills of named customers that touched loyalty points. Points earned cover all the customer's
// live bills of the range: the user and staff restrictions do not narrow them.
Result<Table> loyalty_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::loyalty_rows,
                      {plain("customer", ColKind::text), totalled("bills", ColKind::count),
                       totalled("pointsEarned", ColKind::count), totalled("pointsRedeemed", ColKind::count),
                       totalled("discount", ColKind::money), plain("pointsNow", ColKind::count)});
}

// An exchange without a new bill is not listed.
Result<Table> exchanges_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::exchange_rows,
                      {plain("date", ColKind::date), plain("invoice", ColKind::text),
                       plain("creditNote", ColKind::text), plain("newInvoice", ColKind::text),
                       plain("customer", ColKind::text), totalled("returned", ColKind::money),
                       totalled("newBill", ColKind::money), totalled("difference", ColKind::money),
                       plain("settlement", ColKind::text)});
}

}  // namespace

void register_staff_module_reports(ReportRegistry& registry) {
    registry.add(ReportId::commission, &commission_rows);
    registry.add(ReportId::targets, &targets_rows);
    registry.add(ReportId::serials, &serials_rows);
    registry.add(ReportId::tyre_sizes, &tyre_sizes_rows);
    registry.add(ReportId::parts_by_vehicle, &parts_by_vehicle_rows);
    registry.add(ReportId::wash_packages, &wash_packages_rows);
    registry.add(ReportId::memberships, &memberships_rows);
    registry.add(ReportId::labour, &labour_rows);
    registry.add(ReportId::coupons, &coupons_rows);
    registry.add(ReportId::loyalty, &loyalty_rows);
    registry.add(ReportId::exchanges, &exchanges_rows);
    registry.add(ReportId::variants, &variants_rows);
}

}  // namespace tdm::reports
