// The statements of the purchasing and stock reports whose rows are read as they stand: goods
// received, supplier payments, what the shop owes suppliers now, and the stock value now.
//
// The row readers fill the report's columns (read_report_cells); the caller gives the columns in
// the order of the statement's result:
//   goods_received_rows     date, po, supplier, billNo, status, payable, paid
//   supplier_payment_rows   date, supplier, po, paymentType, reference, amount
//   supplier_balance_rows   supplier, phone, balance
//   stock_value_rows        category, items, qty, value
// REQUIRES (all): connection locked. Read only.
#pragma once

#include <vector>

#include "core/report_table.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

// Live orders received in the period, by date, then id. What each owes is the supplier accounts'
// own expression (kPoPayableExpr), so the report and the supplier's balance never disagree.
Result<std::vector<report_table::Row>> goods_received_rows(db::Db& db, const ReportFilter& filter,
                                                           const std::vector<report_table::Column>& columns);
// Live payments of the period, by date, then id; a deleted supplier's payments stay listed.
Result<std::vector<report_table::Row>> supplier_payment_rows(db::Db& db, const ReportFilter& filter,
                                                             const std::vector<report_table::Column>& columns);
// Now, not for the dates: live suppliers with a balance, largest first, advances (negative) last.
Result<std::vector<report_table::Row>> supplier_balance_rows(db::Db& db, const ReportFilter& filter,
                                                             const std::vector<report_table::Column>& columns);
// Now, per top-level category: every live variant of a live stock product (inactive ones too),
// its stock over all warehouses and batches, valued at today's cost and rounded per variant;
// stock at or below zero adds nothing to the value. Largest value first.
Result<std::vector<report_table::Row>> stock_value_rows(db::Db& db, const ReportFilter& filter,
                                                        const std::vector<report_table::Column>& columns);

}  // namespace tdm::repo
