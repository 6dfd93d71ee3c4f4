/*
 * Keeps the fixed facts about each report in one table and answers them by ReportId. All four
 * lookups go through entry, which uses the id's number as the row index, so the table and the enum
 * must stay in the same order.
 */
#include "services/reports/catalogue.h"

namespace tdm::reports {

using report_table::kReportCount;
using report_table::ReportId;

namespace {

// Rows are filled by position, and two of the fields are plain bools, so swapping those two would
// still compile.
struct CatalogueEntry {
    // Refers to a string literal, so the view that report_group hands out stays valid.
    std::string_view group;
    bool undated;
    // Empty for a report tied to no module. Two reports may name the same one.
    std::optional<Module> module;
    bool needs_cost_right;
};

// In ReportId order.
const CatalogueEntry kCatalogue[kReportCount] = {
    {"sales", false, std::nullopt, false},             // sales
    {"sales", false, std::nullopt, false},             // daily
    {"sales", false, std::nullopt, false},             // categories
    {"sales", false, std::nullopt, false},             // products
    {"sales", false, std::nullopt, false},             // brands
    {"sales", false, std::nullopt, false},             // customers
    {"sales", false, std::nullopt, false},             // discounts
    {"sales", false, std::nullopt, false},             // tax
    {"sales", false, std::nullopt, false},             // returns
    {"purchasing", false, std::nullopt, false},        // purchases
    {"purchasing", false, std::nullopt, false},        // supplier_sales
    {"purchasing", false, std::nullopt, false},        // supplier_payments
    {"purchasing", true, std::nullopt, false},         // liabilities
    {"money", true, std::nullopt, false},              // receivables
    {"money", false, std::nullopt, false},             // recovery
    {"money", false, std::nullopt, false},             // expenses
    {"money", false, std::nullopt, false},             // revenue
    {"money", false, std::nullopt, false},             // cash
    {"staff", false, Module::commission, false},       // commission
    {"money", false, std::nullopt, true},              // profit_loss
    {"purchasing", true, std::nullopt, true},          // stock_value
    {"modules", true, Module::serials, false},         // serials
    {"modules", false, Module::tyre_specs, false},     // tyre_sizes
    {"modules", false, Module::part_numbers, false},   // parts_by_vehicle
    {"modules", false, Module::wash_packages, true},   // wash_packages
    {"modules", false, Module::wash_packages, false},  // memberships
    {"modules", false, Module::job_cards, false},      // labour
    {"staff", false, Module::targets, false},          // targets
    {"modules", false, Module::coupons, false},        // coupons
    {"modules", false, Module::loyalty, false},        // loyalty
    {"modules", false, Module::exchanges, false},      // exchanges
    {"modules", false, Module::variants, false},       // variants
};

// Indexes without a range check, so the id must be a real report. A row left out at the end still
// compiles and leaves an entry with an empty group; one left out in the middle also shifts every
// later report onto the wrong row.
const CatalogueEntry& entry(ReportId id) { return kCatalogue[static_cast<int>(id)]; }

}  // namespace

std::string_view report_group(ReportId id) { return entry(id).group; }
// Only names the module; whether it is switched on is not checked here.
std::optional<Module> report_module(ReportId id) { return entry(id).module; }
bool report_undated(ReportId id) { return entry(id).undated; }
// The right belongs to the report, not to its module: wash_packages needs it, while memberships in
// the same module does not.
bool report_needs_cost_right(ReportId id) { return entry(id).needs_cost_right; }

}  // namespace tdm::reports
