// The analytics view of a date range: the trend month by month (bills, sales, gross profit, new
// and returning customers), the ten best customers, the share of customers who came back, the
// range's sales and average bill, and the brands report.
//
// The first month starts at the range's first day and the last ends at its last day; the months
// between are whole. A customer is new in a month when no live bill of theirs is dated before that
// month's first day in the range. Gross profit and the brands report's cost and profit columns
// are left out for users who may not see purchase prices.
// REQUIRES: connection locked for the whole read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/report_table.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/dashboard.h"

namespace tdm::dashboard {

struct AnalyticsFilter {
    std::string dateFrom;
    std::string dateTo;
};
TDM_DOCS(AnalyticsFilter, "The range of the analytics view.",
         {"dateFrom", "First business date, \"YYYY-MM-DD\", inclusive."},
         {"dateTo", "Last business date, \"YYYY-MM-DD\", inclusive."})
TDM_RECORD(AnalyticsFilter, dateFrom, dateTo)

struct MonthTrend {
    std::string month;
    std::int64_t invoices = 0;
    std::int64_t salesPaisa = 0;
    std::int64_t averagePaisa = 0;
    std::optional<std::int64_t> grossProfitPaisa;
    std::int64_t customers = 0;
    std::int64_t newCustomers = 0;
};
TDM_DOCS(MonthTrend, "One calendar month of the range (the first and last may be partial).", {"month", "\"YYYY-MM\"."},
         {"averagePaisa", "Sales divided by bills, truncated; 0 without bills."},
         {"grossProfitPaisa", "Only for users who may see purchase prices."},
         {"customers", "Named customers served, and of those, first-time customers."})
TDM_RECORD(MonthTrend, month, invoices, salesPaisa, averagePaisa, grossProfitPaisa, customers, newCustomers)

struct Analytics {
    std::string dateFrom;
    std::string dateTo;
    std::vector<MonthTrend> months;
    std::vector<repo::TopCustomer> topCustomers;
    std::int64_t customers = 0;
    std::int64_t repeatRateBp = 0;
    std::int64_t averagePaisa = 0;
    std::int64_t salesPaisa = 0;
    report_table::Report brands;
};
TDM_DOCS(Analytics, "The analytics of a date range.", {"months", "One entry per calendar month, oldest first."},
         {"topCustomers", "At most 10 customers, highest spending first."},
         {"customers", "Distinct named customers with a bill in the range."},
         {"repeatRateBp", "Customers who came back (two or more bills in the period), in basis points."},
         {"averagePaisa", "Sales divided by bills, truncated; 0 without bills."},
         {"brands", "The brands report of the range."})
TDM_RECORD(Analytics, dateFrom, dateTo, months, topCustomers, customers, repeatRateBp, averagePaisa, salesPaisa, brands)

// Errors: "errors.dateFormat" (either date not a calendar date "YYYY-MM-DD", dateFrom first) and
// "errors.dateRange" (dateTo before dateFrom, or more than 3,660 days after it).
Result<Analytics> read_analytics(db::Db& db, const AnalyticsFilter& filter, bool may_see_cost);

}  // namespace tdm::dashboard
