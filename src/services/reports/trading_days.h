// The trading figures of each business date of a period: invoices, credit notes and their cost,
// expenses and other revenue, read with one statement per figure grouped by date
// (db/repo/reports/trading_day_sums.h). They equal the
// period summary's figures of the same names for a filter narrowed to that one date, so the daily
// report and profit and loss read them here instead of running the summary once per day or month.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::reports {

struct TradingFigures {
    std::int64_t invoices = 0;
    std::int64_t salesPaisa = 0;
    std::int64_t taxPaisa = 0;
    std::int64_t returns = 0;
    std::int64_t returnsPaisa = 0;
    std::int64_t returnsTaxPaisa = 0;
    std::int64_t cogsPaisa = 0;
    std::int64_t returnsCostPaisa = 0;
    std::int64_t otherRevenuePaisa = 0;
    std::int64_t expensesPaisa = 0;

    // Derived as the period summary derives them.
    std::int64_t revenue() const { return (salesPaisa - taxPaisa) - (returnsPaisa - returnsTaxPaisa); }
    std::int64_t cost() const { return cogsPaisa - returnsCostPaisa; }
    std::int64_t gross_profit() const { return revenue() - cost(); }
    std::int64_t net_profit() const { return gross_profit() + otherRevenuePaisa - expensesPaisa; }
    // Any invoice or credit note, or non-zero other revenue or expenses.
    bool had_business() const { return invoices != 0 || returns != 0 || otherRevenuePaisa != 0 || expensesPaisa != 0; }

    TradingFigures& operator+=(const TradingFigures& other);
};

// The figures per stored business date within the filter's period (all six restrictions honoured
// as the period summary honours them); a date with nothing recorded has no entry.
// REQUIRES: connection locked.
Result<std::map<std::string, TradingFigures>> trading_by_day(db::Db& db, const repo::ReportFilter& filter);

// The sum of the days from `from` to `to`, both included, compared as texts as BETWEEN compares
// them: the figures of a filter with that period.
TradingFigures trading_between(const std::map<std::string, TradingFigures>& days, const std::string& from,
                               const std::string& to);

}  // namespace tdm::reports
