// The fixed properties of each report id: its group, whether it is undated, the business module
// it needs and whether it needs the purchase-price right.
#pragma once

#include <optional>
#include <string_view>

#include "core/report_table.h"
#include "services/modules.h"

namespace tdm::reports {

// "sales", "purchasing", "money", "staff" or "modules".
std::string_view report_group(report_table::ReportId id);
std::optional<Module> report_module(report_table::ReportId id);
// liabilities, receivables, stock_value and serials show the state of now.
bool report_undated(report_table::ReportId id);
// profit_loss, stock_value and wash_packages are refused without the purchase-price right.
bool report_needs_cost_right(report_table::ReportId id);

}  // namespace tdm::reports
