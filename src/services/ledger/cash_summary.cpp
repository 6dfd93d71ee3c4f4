/*
 * Works out how much cash a drawer should hold on one day. The opening is settled first, then each
 * cash line is totalled by its rule and added to the inflow or the outflow, and the expected cash
 * follows from the three.
 */
#include "services/ledger/cash_summary.h"

#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/ledger/cashbook.h"

namespace tdm::ledger {

namespace {

// When neither source exists, the summary keeps its defaults: an opening of 0 with source `none`.
Result<void> read_opening(db::Db& db, const std::string& date, CashSummary& s) {
    if (auto entered = TRY(repo::entered_opening(db, date))) {
        s.openingPaisa = *entered;
        s.openingSource = OpeningSource::entered;
        return {};
    }
    if (auto carried = TRY(repo::last_close_before(db, date))) {
        s.openingPaisa = carried->countedPaisa;
        s.openingSource = OpeningSource::carried;
        s.openingFrom = carried->businessDate;
    }
    return {};
}

}  // namespace

Result<CashSummary> summarize(db::Db& db, const std::string& date) {
    TDM_REQUIRES_LOCK(db);
    CashSummary s;
    s.businessDate = date;
    TRY(read_opening(db, date, s));
    __int128 in = 0;
    __int128 out = 0;
    s.lines.reserve(repo::kCashLines.size());
    for (const auto& rule : repo::kCashLines) {
        const auto total = TRY(repo::cash_line_total(db, rule.kind, date, date));
        (rule.into_drawer ? in : out) += total.amountPaisa;
        // Only the line is signed; the running totals both stay positive. With an opening of 1000,
        // 5000 in and 2000 out, the lines show 5000 and -2000 and the expected cash is 4000.
        s.lines.push_back({rule.kind, rule.into_drawer ? total.amountPaisa : -total.amountPaisa, total.count});
    }
    s.cashInPaisa = TRY(money::checked_narrow(in));
    s.cashOutPaisa = TRY(money::checked_narrow(out));
    s.expectedPaisa = TRY(money::checked_narrow(static_cast<__int128>(s.openingPaisa) + in - out));
    s.nonCash = TRY(repo::non_cash_takings(db, date));
    return s;
}

}  // namespace tdm::ledger
