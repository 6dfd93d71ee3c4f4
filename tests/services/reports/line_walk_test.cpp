// Which walk over invoice lines a period gets.
#include <gtest/gtest.h>

#include <string>

#include "db/repo/reports/line_walk.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

class LineWalk : public ReportShop {};

// Eight bills, one a day from 03-01 to 03-08: four days or more (half) read every line; fewer, or
// none at all, walk the period's bills by date.
TEST_F(LineWalk, reads_every_line_once_the_period_holds_half_of_all_bills) {
    auto walk_for = [&](const std::string& from, const std::string& to) {
        auto conn = state->lock_db();
        auto walk = repo::choose_line_walk(*conn, period(from, to));
        EXPECT_TRUE(walk);
        return walk ? *walk : repo::LineWalk::by_invoice_date;
    };
    EXPECT_EQ(walk_for("2025-03-01", "2025-03-31"), repo::LineWalk::by_invoice_date);  // no bills yet
    for (int day = 1; day <= 8; ++day) invoice("2025-03-0" + std::to_string(day), {});
    struct Case {
        const char* from;
        const char* to;
        repo::LineWalk walk;
    };
    for (const auto& c : {Case{"2025-03-01", "2025-03-31", repo::LineWalk::all_lines},
                          Case{"2025-03-04", "2025-03-07", repo::LineWalk::all_lines},
                          Case{"2025-03-06", "2025-03-08", repo::LineWalk::by_invoice_date},
                          Case{"2025-04-01", "2025-04-30", repo::LineWalk::by_invoice_date}}) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        EXPECT_EQ(walk_for(c.from, c.to), c.walk);
    }
}

}  // namespace
}  // namespace tdm::testing
