// The home dashboard of one business day: the day's takings, the counts of things that need
// action, the week's best sellers and three day-by-day series over the last 30 days.
//
// Who sees what: the takings need the statistics right, the series the graphs right and the gross
// profit the right to see purchase prices; an admin holds all three. A part the user may not see
// is null and is never computed. The counts of a module that is switched off are null, not 0.
// REQUIRES: connection locked for the whole read, so every figure comes from one moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/reports/dashboard.h"

namespace tdm::dashboard {

struct Point {
    std::string label;
    std::int64_t value = 0;
};
TDM_DOCS(Point, "One day of a series.", {"label", "The business date \"YYYY-MM-DD\"."},
         {"value", "Paisa for sales, a count otherwise."})
TDM_RECORD(Point, label, value)

struct DashStats {
    std::int64_t salesPaisa = 0;
    std::int64_t invoices = 0;
    std::int64_t averagePaisa = 0;
    std::int64_t returnsPaisa = 0;
    std::int64_t cashExpectedPaisa = 0;
    std::int64_t receivablesPaisa = 0;
    std::optional<std::int64_t> grossProfitPaisa;
};
TDM_DOCS(DashStats, "Today's takings.", {"averagePaisa", "Sales divided by bills, truncated; 0 without bills."},
         {"cashExpectedPaisa", "Cash that should be in the drawer today."},
         {"receivablesPaisa", "What customers owe now."},
         {"grossProfitPaisa", "Only for users who may see purchase prices."})
TDM_RECORD(DashStats, salesPaisa, invoices, averagePaisa, returnsPaisa, cashExpectedPaisa, receivablesPaisa,
           grossProfitPaisa)

struct Attention {
    std::int64_t lowStock = 0;
    std::int64_t belowZero = 0;
    std::optional<std::int64_t> vehiclesDue;
    std::int64_t promisesDue = 0;
    std::optional<std::int64_t> expiring;
    std::int64_t remindersDue = 0;
    std::optional<std::int64_t> jobsOpen;
};
TDM_DOCS(Attention, "Counts of things that need action; null when their module is off.",
         {"lowStock", "Variants at or below their product's reorder point (a point above 0)."},
         {"belowZero", "Variants whose stock is below zero."},
         {"vehiclesDue", "Vehicles expected within 7 days (or already late)."},
         {"promisesDue", "Bills whose promised payment date has come while the customer still owes."},
         {"expiring", "Batches expiring within 30 days."},
         {"remindersDue", "Reminders on the due list now (all kinds)."},
         {"jobsOpen", "Workshop jobs not yet delivered."})
TDM_RECORD(Attention, lowStock, belowZero, vehiclesDue, promisesDue, expiring, remindersDue, jobsOpen)

struct DashGraphs {
    std::vector<Point> sales;
    std::vector<Point> invoices;
    std::vector<Point> customers;
};
TDM_DOCS(DashGraphs, "Three series of 30 days, oldest day first.", {"sales", "Sales per day, last 30 days."},
         {"invoices", "Bills per day, last 30 days."},
         {"customers", "Customers served per day (named customers), last 30 days."})
TDM_RECORD(DashGraphs, sales, invoices, customers)

struct Dashboard {
    std::string today;
    std::optional<DashStats> stats;
    Attention attention;
    std::vector<repo::TopRow> bestSellers;
    std::optional<DashGraphs> graphs;
};
TDM_DOCS(Dashboard, "What the home screen shows for the current business day.",
         {"today", "The business date the figures belong to."},
         {"stats", "Null without the right to see the day's figures."},
         {"bestSellers", "At most 5 products of the week so far (from Monday), best first."},
         {"graphs", "Null without the right to see the graphs."})
TDM_RECORD(Dashboard, today, stats, attention, bestSellers, graphs)

struct DashboardRights {
    bool stats = false;
    bool graphs = false;
    bool cost = false;  // may see purchase prices
};

// An admin holds every right; anyone else the stored showDashboardStats, showDashboardGraphs and
// canAddInventory flags. NotFound when a non-admin has no permission row.
Result<DashboardRights> dashboard_rights(db::Db& db, const UserPublic& user);

// The dashboard of the business date `today` ("YYYY-MM-DD").
Result<Dashboard> read_dashboard(db::Db& db, const std::string& today, const DashboardRights& rights);

// One point per day from `first` to `last` inclusive, oldest first; a day without bills is 0.
Result<std::vector<Point>> day_series(db::Db& db, const std::string& first, const std::string& last,
                                      repo::DayMeasure measure);

}  // namespace tdm::dashboard
