// How a report reaches the lines of the period's invoices.
//
// Walking the invoices of the period by date and each invoice's lines by the invoice index grows
// with the period only, but when a period's bills lie spread through the tables (backdated,
// imported, edited late) each bill costs random pages, several times the per-line cost of
// reading every line in storage order and looking up its invoice; that read grows with every line
// ever stored. Reading every line once the period holds half of all invoices or more keeps
// either plan's worst case within about twice the other's, on stored orders of either kind.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

enum class LineWalk { by_invoice_date, all_lines };

// The walk for the filter's dates (validated by the caller).
Result<LineWalk> choose_line_walk(db::Db& db, const ReportFilter& filter);

// The join of invoices `i` and their lines `it` the walk needs, for a FROM clause; the joined
// rows are the same either way.
std::string_view invoice_lines_join(LineWalk walk);

// One report statement written for each walk (by a function of the walk that places
// invoice_lines_join in its FROM clause).
struct WalkSql {
    std::string byInvoiceDate;
    std::string allLines;

    std::string_view of(LineWalk walk) const { return walk == LineWalk::all_lines ? allLines : byInvoiceDate; }
};
template <typename Make>
WalkSql sql_for_walks(Make make) {
    return {make(LineWalk::by_invoice_date), make(LineWalk::all_lines)};
}
// The text for the walk choose_line_walk picks for the filter.
Result<std::string_view> walk_sql(db::Db& db, const ReportFilter& filter, const WalkSql& sql);

}  // namespace tdm::repo
