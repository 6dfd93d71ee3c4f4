// The day-by-day and month-by-month reports read their figures grouped by date in one pass; they
// must give what the period summary gives for each single day or month. The shop has the days
// where a grouped reading could go wrong: a day with only a credit note, a day with nothing, a
// day with only expenses and other revenue, a month boundary, a credit note a month after its
// bill, a deleted bill, goods returned damaged, and restrictions that reach only some figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/reports/report_dates.h"
#include "services/reports/report_def.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

using report_table::ReportId;
using Texts = std::vector<std::string>;

class TradingDays : public ReportShop {
protected:
    void SetUp() override {
        ReportShop::SetUp();
        lubes = category("Lubes");
        ali = customer("Ali");
        oil = product("Oil", "", lubes);
        auto filter_product = product("Filter");

        // 30 January: Ali's bill, 2 oils at cost 600 and labour.
        auto a = invoice("2026-01-30", {.total = 5000, .tax = 500, .paid = 5000}, ali);
        auto oil_line = line(a, {.product = oil, .qty = 2000, .unit = 1000, .lineTotal = 2000, .cost = 600});
        line(a, {.kind = "service", .qty = 1000, .unit = 2500, .lineTotal = 2500});
        // 31 January: only a credit note, one oil back into stock.
        auto cn = credit_note(a, "2026-01-31", 1180, 180);
        returned(cn, oil_line, 1000, true);
        // 1 February: nothing. 2 February: only an expense, other revenue and a bill deleted later.
        money_row("expenses", "2026-02-02", 700);
        money_row("revenues", "2026-02-02", 300);
        auto gone = invoice("2026-02-02", {.total = 9999, .tax = 99});
        line(gone, {.product = oil, .qty = 1000, .lineTotal = 9999, .cost = 600});
        exec("UPDATE invoices SET deleted_at = '2026-02-03T00:00:00Z' WHERE id = " + std::to_string(gone));
        // 3 February: a walk-in bill for 1.5 filters at cost 333 (round(499.5) = 500), and half a
        // filter back damaged the same day (no cost back).
        auto b = invoice("2026-02-03", {.total = 1200, .paid = 1200}, std::nullopt, "Bilal");
        auto filter_line =
            line(b, {.product = filter_product, .qty = 1500, .unit = 800, .lineTotal = 1200, .cost = 333});
        auto damaged = credit_note(b, "2026-02-03", 400, 0);
        returned(damaged, filter_line, 500, false);
        // 2 March: a credit note for the January bill, a month after it.
        auto late = credit_note(a, "2026-03-02", 1000, 100);
        returned(late, oil_line, 1000, true);
    }

    std::vector<Texts> rows(ReportId id, const repo::ReportFilter& filter) {
        std::vector<Texts> out;
        for (const auto& row : build(id, filter).rows) out.push_back(row_texts(row));
        return out;
    }

    // The daily report's rows as the period summary of each single day gives them.
    std::vector<Texts> daily_from_summaries(const repo::ReportFilter& filter) {
        std::vector<Texts> out;
        auto days = reports::filter_days(filter);
        for (const auto& day : *days) {
            auto one = filter;
            one.dateFrom = day;
            one.dateTo = day;
            auto s = summary(one);
            if (s.invoices == 0 && s.returns == 0 && s.otherRevenuePaisa == 0 && s.expensesPaisa == 0) continue;
            out.push_back(
                texts(day, {s.invoices, s.salesPaisa, s.returnsPaisa, s.taxPaisa, s.revenuePaisa,
                            s.cogsPaisa - s.returnsCostPaisa, s.grossProfitPaisa, s.expensesPaisa, s.netProfitPaisa}));
        }
        return out;
    }

    // Profit and loss's row of one month (or part of it) as the period summary gives it.
    Texts month_from_summary(const repo::ReportFilter& filter, const std::string& label, const std::string& from,
                             const std::string& to) {
        auto part = filter;
        part.dateFrom = from;
        part.dateTo = to;
        auto s = summary(part);
        return texts(label,
                     {s.revenuePaisa, s.cogsPaisa - s.returnsCostPaisa, s.grossProfitPaisa, s.otherRevenuePaisa,
                      s.expensesPaisa, s.netProfitPaisa, reports::basis_points(s.netProfitPaisa, s.revenuePaisa)});
    }

    static Texts texts(const std::string& first, const std::vector<std::int64_t>& values) {
        Texts out{first};
        for (auto v : values) out.push_back(std::to_string(v));
        return out;
    }

    std::int64_t lubes = 0, ali = 0, oil = 0;
};

TEST_F(TradingDays, each_day_and_month_match_the_summary_of_that_day_or_month) {
    struct Case {
        const char* name;
        repo::ReportFilter filter;
    };
    auto all = period("2026-01-29", "2026-03-03");
    auto his = all;
    his.customerId = ali;
    auto lube_lines = all;
    lube_lines.categoryId = lubes;
    auto no_brand_matches = all;
    no_brand_matches.brandId = brand("Nobody");
    auto mid_month = period("2026-01-31", "2026-03-02");
    const std::vector<Case> cases = {{"whole period", all},
                                     {"one customer", his},
                                     {"category: only the cost of goods narrows", lube_lines},
                                     {"brand without sales", no_brand_matches},
                                     {"starting and ending inside a month", mid_month}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(ReportId::daily, c.filter), daily_from_summaries(c.filter));
        const std::vector<Texts> months = {month_from_summary(c.filter, "2026-01", c.filter.dateFrom, "2026-01-31"),
                                           month_from_summary(c.filter, "2026-02", "2026-02-01", "2026-02-28"),
                                           month_from_summary(c.filter, "2026-03", "2026-03-01", c.filter.dateTo)};
        EXPECT_EQ(rows(ReportId::profit_loss, c.filter), months);
    }
}

TEST_F(TradingDays, a_day_of_only_returns_shows_and_a_day_of_nothing_does_not) {
    // Columns: date, invoices, sales, returns, tax, revenue, cost, grossProfit, expenses, netProfit.
    const std::vector<Texts> expected = {
        {"2026-01-30", "1", "5000", "0", "500", "4500", "1200", "3300", "0", "3300"},
        {"2026-01-31", "0", "0", "1180", "0", "-1000", "-600", "-400", "0", "-400"},
        {"2026-02-02", "0", "0", "0", "0", "0", "0", "0", "700", "-400"},
        {"2026-02-03", "1", "1200", "400", "0", "800", "500", "300", "0", "300"},
    };
    EXPECT_EQ(rows(ReportId::daily, period("2026-01-30", "2026-02-03")), expected);
}

TEST_F(TradingDays, months_split_at_the_boundary_and_a_late_credit_note_lowers_its_own_month) {
    // Columns: month, revenue, cost, grossProfit, otherRevenue, expenses, netProfit, margin.
    const std::vector<Texts> expected = {
        {"2026-01", "3500", "600", "2900", "0", "0", "2900", "8285"},
        {"2026-02", "800", "500", "300", "300", "700", "-100", "-1250"},
        {"2026-03", "-900", "-600", "-300", "0", "0", "-300", "3333"},
    };
    EXPECT_EQ(rows(ReportId::profit_loss, period("2026-01-30", "2026-03-31")), expected);
}

}  // namespace
}  // namespace tdm::testing
