// The product CSV file: its 17 columns, written by the product export and read back by the
// product import, and the export's walk over the product list.
#pragma once

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "db/search/products_search.h"
#include "export/csv.h"
#include "services/app_state.h"

namespace tdm::csv_io {

// code, barcode, name, name_2, kind, category, brand, unit, retail_price, discounted_price,
// cost_price, reorder_point, oil_grade, rack_location, part_number, tyre_size, active.
const exports::CsvRecord& product_columns();

// One line of the product list as its 17 cells; a row without costPaisa leaves cost_price empty.
exports::CsvRecord product_record(const repo::ProductRow& row);

// Every line of the product list (every live product, inactive ones too), by name, read in pages
// of 500 with the connection lock taken for each page only.
// REQUIRES: the caller holds no lock.
Result<std::vector<exports::CsvRecord>> product_export_records(AppState& state, bool show_costs);

}  // namespace tdm::csv_io
