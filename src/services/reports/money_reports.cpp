// Money reports: receivables, recovery, expenses, other revenue, the cash drawer by day, profit and loss by month.
#include <date/date.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "db/repo/reports/money_report_rows.h"
#include "services/reports/cash_days.h"
#include "services/reports/report_dates.h"
#include "services/reports/report_def.h"
#include "services/reports/trading_days.h"

namespace tdm::reports {

using report_table::ColKind;
using report_table::Column;
using report_table::ReportId;
using report_table::Row;

namespace {

// Now, not for the dates: only customers who owe; advances are not netted against debts.
Result<Table> receivables_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::receivable_rows,
                      {plain("customer", ColKind::text), plain("phone", ColKind::text),
                       totalled("balance", ColKind::money)});
}

// Receipts only (refunds of advances and balance adjustments are other kinds), those taken with an
// invoice included; such a receipt shows the invoice's number as its reference.
Result<Table> recovery_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::recovery_rows,
                      {plain("date", ColKind::date), plain("customer", ColKind::text),
                       plain("paymentType", ColKind::text), plain("reference", ColKind::text),
                       plain("by", ColKind::text), totalled("amount", ColKind::money)});
}

std::vector<Column> category_columns() {
    return {plain("category", ColKind::text), totalled("entries", ColKind::count), totalled("amount", ColKind::money)};
}

// Reads the stored rows only: recurring expenses that fell due are copied by the cash book, not here.
Result<Table> expenses_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::expense_category_rows, category_columns());
}

Result<Table> revenue_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::revenue_category_rows, category_columns());
}

// One row per day with cash in or out, or a close; an opening amount alone makes no row. A day not
// closed has empty counted and difference cells.
Result<Table> cash_rows(db::Db& db, const repo::ReportFilter& filter) {
    Table table{{plain("date", ColKind::date), plain("opening", ColKind::money), totalled("cashIn", ColKind::money),
                 totalled("cashOut", ColKind::money), plain("expected", ColKind::money),
                 plain("counted", ColKind::money), totalled("difference", ColKind::money)},
                {}};
    for (const auto& day : TRY(cash_by_day(db, TRY(filter_days(filter))))) {
        if (!day.countedPaisa && day.cashInPaisa == 0 && day.cashOutPaisa == 0) continue;
        table.rows.push_back({text_cell(day.date), value_cell(day.openingPaisa), value_cell(day.cashInPaisa),
                              value_cell(day.cashOutPaisa), value_cell(day.expectedPaisa),
                              day.countedPaisa ? value_cell(*day.countedPaisa) : text_cell(""),
                              day.differencePaisa ? value_cell(*day.differencePaisa) : text_cell("")});
    }
    return table;
}

Row profit_loss_row(date::year_month_day start, const TradingFigures& m) {
    char label[16];
    std::snprintf(label, sizeof label, "%04d-%02u", static_cast<int>(start.year()),
                  static_cast<unsigned>(start.month()));
    return {text_cell(label),
            value_cell(m.revenue()),
            value_cell(m.cost()),
            value_cell(m.gross_profit()),
            value_cell(m.otherRevenuePaisa),
            value_cell(m.expensesPaisa),
            value_cell(m.net_profit()),
            value_cell(basis_points(m.net_profit(), m.revenue()))};
}

// One row per calendar month the range touches, an empty month included; the first and last
// months cover only the days inside the range.
Result<Table> profit_loss_rows(db::Db& db, const repo::ReportFilter& filter) {
    Table table{{plain("month", ColKind::text), totalled("revenue", ColKind::money), totalled("cost", ColKind::money),
                 totalled("grossProfit", ColKind::money), totalled("otherRevenue", ColKind::money),
                 totalled("expenses", ColKind::money), totalled("netProfit", ColKind::money),
                 plain("margin", ColKind::percent)},
                {}};
    auto from = parse_report_date(filter.dateFrom);
    auto to = parse_report_date(filter.dateTo);
    if (!from || !to) return AppError::validation("errors.dateFormat");
    // The period's figures are read once, by date, and each month sums its days.
    auto days = TRY(trading_by_day(db, filter));
    for (date::sys_days start{*from}; start <= date::sys_days{*to};) {
        date::year_month_day first{start};
        date::sys_days next_month{(first.year() / first.month() + date::months{1}) / date::day{1}};
        date::sys_days end = std::min(date::sys_days{*to}, next_month - date::days{1});
        table.rows.push_back(profit_loss_row(first, trading_between(days, report_date_text(first),
                                                                    report_date_text(date::year_month_day{end}))));
        start = next_month;
    }
    return table;
}

}  // namespace

void register_money_reports(ReportRegistry& registry) {
    registry.add(ReportId::receivables, &receivables_rows);
    registry.add(ReportId::recovery, &recovery_rows);
    registry.add(ReportId::expenses, &expenses_rows);
    registry.add(ReportId::revenue, &revenue_rows);
    registry.add(ReportId::cash, &cash_rows);
    registry.add(ReportId::profit_loss, &profit_loss_rows);
}

}  // namespace tdm::reports
