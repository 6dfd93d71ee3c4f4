// The queries behind the home dashboard and the analytics view: attention counts, the week's best
// sellers, per-day totals of bills, and the customer figures of a period.
//
// Invariants:
//  1. Every period query selects bills with the reports' invoice condition (live bills dated
//     within the filter's dates), so a figure here always agrees with the report of that period.
//  2. Only bills with a customer count in a customer figure; walk-in bills never do.
// REQUIRES (all): connection locked. Read only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

// One product among the best sellers: all its variants together.
struct TopRow {
    std::string name;
    std::int64_t qtyMilli = 0;
    std::int64_t salesPaisa = 0;
};
TDM_DOCS(TopRow, "One of the best-selling products.", {"qtyMilli", "Milli-units sold."},
         {"salesPaisa", "Σ line amounts."})
TDM_RECORD(TopRow, name, qtyMilli, salesPaisa)

// One customer among the best spenders of a period.
struct TopCustomer {
    std::int64_t customerId = 0;
    std::string name;
    std::int64_t invoices = 0;
    std::int64_t salesPaisa = 0;
    std::string lastVisit;
};
TDM_DOCS(TopCustomer, "One of the customers who spent most in the period.",
         {"invoices", "The customer's bills in the period."}, {"salesPaisa", "Σ those bills' totals."},
         {"lastVisit", "The latest business date among those bills."})
TDM_RECORD(TopCustomer, customerId, name, invoices, salesPaisa, lastVisit)

// Live variants of live, active stock products at or below their product's reorder point when
// it is above 0, and those whose stock over every warehouse and batch (0 without a level; damaged
// quantities are kept apart and do not count) is below zero.
struct StockAttention {
    std::int64_t lowStock = 0;
    std::int64_t belowZero = 0;
};

// What is totalled per day of bills.
enum class DayMeasure { sales, invoices, customers };

// Named customers of a period: all of them, and the second figure of the pair (first-time ones
// for customer_counts, those with two or more bills for repeat_customers).
struct CustomerCounts {
    std::int64_t customers = 0;
    std::int64_t subset = 0;
};

Result<StockAttention> stock_attention(db::Db& db);
// Active vehicles expected on or before `until`, late ones included.
Result<std::int64_t> count_vehicles_due(db::Db& db, const std::string& until);
// Live bills promised for payment on or before `today` whose customer still owes.
Result<std::int64_t> count_promises_due(db::Db& db, const std::string& today);
// Job cards not yet delivered or cancelled.
Result<std::int64_t> count_open_jobs(db::Db& db);
// Stock rows holding a positive quantity of a batch that expires on or before `until`.
Result<std::int64_t> count_expiring(db::Db& db, const std::string& until);

// At most five products by line total, highest first; product lines only.
Result<std::vector<TopRow>> best_sellers(db::Db& db, const ReportFilter& filter);
// The measure for each business date of the filter that has bills, in no particular order.
Result<std::vector<DayValue>> day_values(db::Db& db, DayMeasure measure, const ReportFilter& filter);

// Distinct named customers with a bill in the filter's period, and of those the ones with no live
// bill dated before the period's first day.
Result<CustomerCounts> customer_counts(db::Db& db, const ReportFilter& filter);
// Distinct named customers with a bill in the period, and of those the ones with two or more.
Result<CustomerCounts> repeat_customers(db::Db& db, const ReportFilter& filter);
// At most ten customers by the total of their bills in the period, highest first.
Result<std::vector<TopCustomer>> top_customers(db::Db& db, const ReportFilter& filter);

}  // namespace tdm::repo
