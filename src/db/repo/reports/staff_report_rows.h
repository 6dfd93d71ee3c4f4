// The statements of the staff and module reports whose rows are read as they stand: commission,
// serials, wash packages, memberships, labour, coupons, loyalty and exchanges; and the staff the
// targets report lists.
//
// The row readers fill the report's columns (read_report_cells); the caller gives the columns in
// the order of the statement's result:
//   commission_rows     staff, lines, commission, onPaidBills
//   serial_rows         serial, product, status, po, supplier, invoice, soldOn, customer
//   wash_package_rows   package, qty, fromMemberships, sales, supplies
//   membership_rows     plan, qty, sales, washesUsed, activeNow, washesLeft
//   labour_rows         mechanic, lines, jobs, labour
//   coupon_rows         coupon, bills, discount, sales
//   loyalty_rows        customer, bills, pointsEarned, pointsRedeemed, discount, pointsNow
//   exchange_rows       date, invoice, creditNote, newInvoice, customer, returned, newBill,
//                       difference, settlement
// The statements over invoice lines are written for both line walks (line_walk.h).
// REQUIRES (all): connection locked. Read only.
#pragma once

#include <vector>

#include "core/report_table.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"
#include "db/repo/reports/sales_targets.h"

namespace tdm::repo {

// Per staff member, largest first: commissions of the period that are not reversed (of edited,
// deleted or returned bills); deleted staff keep their rows. Commission of a bill that left
// anything on account is not "on paid bills".
Result<std::vector<report_table::Row>> commission_rows(db::Db& db, const ReportFilter& filter,
                                                       const std::vector<report_table::Column>& columns);
// Every serial ever recorded, whatever its status, by product and serial; no filter applies. A
// serial sold and then returned still shows the invoice that sold it.
Result<std::vector<report_table::Row>> serial_rows(db::Db& db, const ReportFilter& filter,
                                                   const std::vector<report_table::Column>& columns);
// Per package sold, largest sales first: its supplies at today's cost, each supply's quantity
// per package rounded on its own, then the line's quantity times that unit cost rounded per line;
// the quantity redeemed with a membership wash apart.
Result<std::vector<report_table::Row>> wash_package_rows(db::Db& db, const ReportFilter& filter,
                                                         const std::vector<report_table::Column>& columns);
// Per membership plan sold, largest sales first. Washes used count every membership of the plan
// (bought in the range or earlier); the active count and the washes left describe now.
Result<std::vector<report_table::Row>> membership_rows(db::Db& db, const ReportFilter& filter,
                                                       const std::vector<report_table::Column>& columns);
// Per mechanic, largest first: service lines without a product, so any product restriction
// leaves none. The staff restriction picks bills by their staff, not by the line's mechanic.
Result<std::vector<report_table::Row>> labour_rows(db::Db& db, const ReportFilter& filter,
                                                   const std::vector<report_table::Column>& columns);
// Per coupon, largest discount first: only bills the coupon actually discounted; deleted coupons
// keep their rows.
Result<std::vector<report_table::Row>> coupon_rows(db::Db& db, const ReportFilter& filter,
                                                   const std::vector<report_table::Column>& columns);
// Per named customer whose bills touched loyalty points, largest sales first. Points earned cover
// all the customer's live bills of the range: the user and staff restrictions do not narrow them.
Result<std::vector<report_table::Row>> loyalty_rows(db::Db& db, const ReportFilter& filter,
                                                    const std::vector<report_table::Column>& columns);
// Exchanges of the period with a live credit note, by date, then id; an exchange without a new
// bill is not listed.
Result<std::vector<report_table::Row>> exchange_rows(db::Db& db, const ReportFilter& filter,
                                                     const std::vector<report_table::Column>& columns);

// Every live staff member, by name.
Result<std::vector<TargetStaff>> live_staff_by_name(db::Db& db);

}  // namespace tdm::repo
