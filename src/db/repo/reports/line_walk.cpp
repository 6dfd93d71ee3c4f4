#include "db/repo/reports/line_walk.h"

#include "db/contracts.h"

namespace tdm::repo {

namespace {

// Every line is read once the period holds this share of all invoices (1 in kShareDivisor).
constexpr std::int64_t kShareDivisor = 2;

}  // namespace

Result<LineWalk> choose_line_walk(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    // Both counts read indexes only; the highest id stands for the number of invoices ever written.
    const auto in_period = TRY(db.query_int("SELECT COUNT(*) FROM invoices WHERE business_date BETWEEN ?1 AND ?2",
                                            filter.dateFrom, filter.dateTo))
                               .value_or(0);
    const auto written = TRY(db.query_int("SELECT MAX(id) FROM invoices")).value_or(0);
    return in_period * kShareDivisor >= written && in_period > 0 ? LineWalk::all_lines : LineWalk::by_invoice_date;
}

// CROSS JOIN keeps the left table the outer loop, so the planner cannot swap the walk.
std::string_view invoice_lines_join(LineWalk walk) {
    return walk == LineWalk::all_lines ? "invoice_items it CROSS JOIN invoices i ON i.id = it.invoice_id"
                                       : "invoices i CROSS JOIN invoice_items it ON it.invoice_id = i.id";
}

Result<std::string_view> walk_sql(db::Db& db, const ReportFilter& filter, const WalkSql& sql) {
    TDM_REQUIRES_LOCK(db);
    return sql.of(TRY(choose_line_walk(db, filter)));
}

}  // namespace tdm::repo
