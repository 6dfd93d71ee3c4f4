// The sums the period summary is made of, one statement each: the invoices' own totals, their
// lines summed per group, the product and variant sets the groups are classified by, credit notes
// and the cost returned to stock, purchasing, expenses, other revenue, receipts, commission, and
// what customers and suppliers owe and the stock is worth now.
//
// Invariants:
//  1. A NULL sum reads 0 (a period without rows); restrictions are those of the report filter
//     (reports.h), each statement honouring the ones named in its comment.
//  2. Where a statement has a text per line walk (period_invoice_sums, period_commission), the
//     walk stands for the period's share of the shop's rows: all_lines reads the whole table in
//     storage order, by_invoice_date walks the date index.
// REQUIRES (all): connection locked. Read only.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/line_walk.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

// The live invoices of the filter (customer, user, staff).
struct InvoiceSums {
    std::int64_t invoices = 0;
    std::int64_t totalPaisa = 0;
    std::int64_t taxPaisa = 0;
    std::int64_t paidPaisa = 0;
    std::int64_t creditPaisa = 0;
    std::int64_t invoiceDiscountPaisa = 0;
    std::int64_t chargesPaisa = 0;  // service charges and shipping
    std::int64_t roundOffPaisa = 0;
    std::int64_t couponDiscountPaisa = 0;
    std::int64_t loyaltyDiscountPaisa = 0;
};
Result<InvoiceSums> period_invoice_sums(db::Db& db, const ReportFilter& filter, LineWalk walk);

// Every line of those invoices, whatever its product, summed per kind, product and variant in one
// pass (kLineGroupsCall). The walk of the bills by date and each bill's lines through their index
// costs less than a look-up of the bill per line even for a whole year.
Result<LineGroups> period_line_groups(db::Db& db, const ReportFilter& filter);

// The products the filter's product restrictions let through.
Result<std::unordered_set<std::int64_t>> filtered_product_ids(db::Db& db, const ReportFilter& filter);
// Products with a tyre size, products with a part number, and the variants other than a
// product's default one.
Result<std::unordered_set<std::int64_t>> tyre_product_ids(db::Db& db);
Result<std::unordered_set<std::int64_t>> part_product_ids(db::Db& db);
Result<std::unordered_set<std::int64_t>> option_variant_ids(db::Db& db);

// The live credit notes of the filter (customer, user, staff of the returned invoice).
struct ReturnSums {
    std::int64_t returns = 0;
    std::int64_t totalPaisa = 0;
    std::int64_t taxPaisa = 0;
};
Result<ReturnSums> period_return_sums(db::Db& db, const ReportFilter& filter);
// Their restocked stock-product lines at the unit cost stored on the invoice line.
Result<std::int64_t> period_return_cost(db::Db& db, const ReportFilter& filter);

// Goods received in the period by live orders (supplier): received quantities at the purchase
// price, with a fully received order's charges less its discount.
Result<std::int64_t> period_purchases(db::Db& db, const ReportFilter& filter);
// Live supplier payments, and supplier returns, of the period (supplier).
Result<std::int64_t> period_supplier_payments(db::Db& db, const ReportFilter& filter);
Result<std::int64_t> period_supplier_returns(db::Db& db, const ReportFilter& filter);
// Live expenses, and other revenue, of the period (no restriction applies).
Result<std::int64_t> period_expenses(db::Db& db, const ReportFilter& filter);
Result<std::int64_t> period_other_revenue(db::Db& db, const ReportFilter& filter);
// Live receipts against customer balances of the period (customer, user).
Result<std::int64_t> period_receipts(db::Db& db, const ReportFilter& filter);
// Commissions not reversed, each on its own date (a credit note's claw-back on the note's), so
// read by date rather than through the period's invoices (staff).
Result<std::int64_t> period_commission(db::Db& db, const ReportFilter& filter, LineWalk walk);

// Now, not for the dates: what live customers owe (customer; advances not netted), what the shop
// owes live suppliers (supplier), and live stock products' stock at today's cost, rounded per
// variant, stock at or below zero counting nothing (product restrictions).
Result<std::int64_t> receivables_now(db::Db& db, const ReportFilter& filter);
Result<std::int64_t> payables_now(db::Db& db, const ReportFilter& filter);
Result<std::int64_t> stock_value_now(db::Db& db, const ReportFilter& filter);

}  // namespace tdm::repo
