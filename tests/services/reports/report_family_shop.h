// What the report family tests share: reading a report's cells as the screen shows them, and a
// shop that runs one report on its locked connection after the access check.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/reports/engine.h"
#include "support/shop_fixture.h"

namespace tdm::testing {

using Lines = std::vector<std::vector<std::string>>;

// A cell as the screen would read it: the text of text cells, the number of value cells.
inline std::vector<std::string> shown(const std::vector<report_table::Cell>& cells) {
    std::vector<std::string> out;
    for (const auto& c : cells) out.push_back(c.text ? *c.text : c.value ? std::to_string(*c.value) : "-");
    return out;
}

inline Lines shown_rows(const report_table::Report& report) {
    Lines out;
    for (const auto& row : report.rows) out.push_back(shown(row));
    return out;
}

inline std::vector<std::string> keys(const report_table::Report& report) {
    std::vector<std::string> out;
    for (const auto& c : report.columns) out.push_back(c.key);
    return out;
}

class ReportFamilyShop : public ShopFixture {
protected:
    repo::ReportFilter period(std::string from = "2025-03-01", std::string to = "2025-03-31") {
        repo::ReportFilter f;
        f.dateFrom = std::move(from);
        f.dateTo = std::move(to);
        return f;
    }

    report_table::Report run(report_table::ReportId id, const repo::ReportFilter& f, bool may_see_cost = true) {
        auto conn = state->lock_db();
        auto access = reports::check_report_access(*conn, id, f, may_see_cost);
        EXPECT_TRUE(access) << access.error().display();
        auto report = reports::build(*conn, id, f, may_see_cost);
        EXPECT_TRUE(report) << report.error().display();
        return report ? *report : report_table::Report{};
    }
};

}  // namespace tdm::testing
