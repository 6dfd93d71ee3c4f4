// The reorder list: what to order of each variant at or below its reorder point, grouped by
// preferred supplier, and its rows as the CSV export writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/stock/stock_reorder.h"
#include "export/csv.h"

namespace tdm::stock {

// Enough to get back to twice the reorder point (2 × point − stock), at least one base unit, and
// whole units unless the unit is fractional (rounded up). A figure past the 64-bit range stops at
// its largest whole-unit value.
std::int64_t suggested_order_milli(std::int64_t reorder_point_milli, std::int64_t stock_milli, bool fractional);

// REQUIRES: connection locked.
Result<std::vector<repo::ReorderRow>> reorder_rows(db::Db& db, std::optional<std::int64_t> supplier_id);

// The export's header: code, name, unit, in_stock, order_qty, supplier.
const exports::CsvRecord& reorder_csv_header();
// One record per row in list order: quantities as base units with up to three decimals; no money.
std::vector<exports::CsvRecord> reorder_csv_records(const std::vector<repo::ReorderRow>& rows);

}  // namespace tdm::stock
