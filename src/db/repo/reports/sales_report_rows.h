// The statements of the sales reports: the bill list, sales by customer, the tax register, the
// credit-note list, and the discounts register's two reads (each bill's discounts, and its lines'
// discounts summed per bill). Only live invoices and credit notes of the filter are read.
//
// The row readers fill the report's columns (read_report_cells); the caller gives the columns in
// the order of the statement's result:
//   bill_list_rows        date, invoice, customer, items, discount, tax, total, paid, credit, by
//   customer_sales_rows   customer, phone, invoices, sales, paid, credit, lastVisit
//   tax_register_rows     date, invoice, gstNo, customer, ntn, strn, taxable, tax, total
//   credit_note_rows      date, creditNote, invoice, customer, refundMethod, tax, total
// REQUIRES (all): connection locked. Read only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/report_table.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

// By date, then bill id.
Result<std::vector<report_table::Row>> bill_list_rows(db::Db& db, const ReportFilter& filter,
                                                      const std::vector<report_table::Column>& columns);
// The first `limit` rows of bill_list_rows (none for a limit below 1), without reading the rest.
Result<std::vector<report_table::Row>> bill_list_first_rows(db::Db& db, const ReportFilter& filter,
                                                            const std::vector<report_table::Column>& columns,
                                                            std::int64_t limit);
// The number of bill_list_rows and the sums of its totalled columns, from one aggregate over the
// bills. A sum past 64 bits fails the read, as SQL's SUM does.
struct BillListSums {
    std::int64_t bills = 0;
    std::int64_t items = 0;
    std::int64_t discount = 0;
    std::int64_t tax = 0;
    std::int64_t total = 0;
    std::int64_t paid = 0;
    std::int64_t credit = 0;
};
Result<BillListSums> bill_list_sums(db::Db& db, const ReportFilter& filter);
// The same without counting the bills' lines (items 0): for a filter without a customer, user or
// staff restriction they are counted from the lines the shop keeps summed (sales_line_days.h),
// which those rows do not keep apart; counting them bill by bill costs twice the bills' own sums.
Result<BillListSums> bill_list_sums_but_lines(db::Db& db, const ReportFilter& filter);
// Adds `more` into `sums`; false when a sum would pass 64 bits (the sums are then unusable).
inline bool add_within_range(BillListSums& sums, const BillListSums& more) {
    return !__builtin_add_overflow(sums.bills, more.bills, &sums.bills) &&
           !__builtin_add_overflow(sums.items, more.items, &sums.items) &&
           !__builtin_add_overflow(sums.discount, more.discount, &sums.discount) &&
           !__builtin_add_overflow(sums.tax, more.tax, &sums.tax) &&
           !__builtin_add_overflow(sums.total, more.total, &sums.total) &&
           !__builtin_add_overflow(sums.paid, more.paid, &sums.paid) &&
           !__builtin_add_overflow(sums.credit, more.credit, &sums.credit);
}
// One row per customer (walk-in bills together), by sales descending.
Result<std::vector<report_table::Row>> customer_sales_rows(db::Db& db, const ReportFilter& filter,
                                                           const std::vector<report_table::Column>& columns);
// Bills with tax only, by date, then bill id.
Result<std::vector<report_table::Row>> tax_register_rows(db::Db& db, const ReportFilter& filter,
                                                         const std::vector<report_table::Column>& columns);
// By date, then credit note id.
Result<std::vector<report_table::Row>> credit_note_rows(db::Db& db, const ReportFilter& filter,
                                                        const std::vector<report_table::Column>& columns);

// One bill's discounts as stored on it, with what the discounts register shows beside them.
struct BillDiscounts {
    std::int64_t invoiceId = 0;
    std::string date;
    std::string invoiceNo;
    std::string customer;  // the customer's name, else the walk-in name, else ""
    std::int64_t invoiceDiscountPaisa = 0;
    std::int64_t otherDiscountPaisa = 0;  // coupon and loyalty
    std::string by;                       // the creator's name, "" without one
};
// Every bill of the filter, by date, then bill id.
Result<std::vector<BillDiscounts>> bill_discounts(db::Db& db, const ReportFilter& filter);

// The lines of one bill: Σ (round(sale qty × unit price) - round(sale qty × charged price)) over
// the lines whose two prices differ, and Σ the lines' own discounts.
struct LineDiscounts {
    std::int64_t itemized = 0;
    std::int64_t own = 0;
};
// By invoice id, from one pass over the filter's lines (a look-up per bill costs more); a bill
// without lines has no entry. A sum past 64 bits fails the read.
Result<std::unordered_map<std::int64_t, LineDiscounts>> line_discounts_per_bill(db::Db& db, const ReportFilter& filter);

}  // namespace tdm::repo
