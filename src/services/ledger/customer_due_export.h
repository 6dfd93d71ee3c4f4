// The due list as a CSV record per reminder: customer, phone, area, number plate, item (the
// vehicle, else the product), due date in the shop's date format, due distance or amount, and
// the latest call outcome as stored.
#pragma once

#include <string_view>

#include "db/repo/ledger/due_list.h"
#include "export/csv.h"

namespace tdm::ledger {

inline constexpr std::size_t kDueExportColumns = 8;

exports::CsvRecord due_export_record(const repo::DueRow& row, std::string_view date_format);

}  // namespace tdm::ledger
