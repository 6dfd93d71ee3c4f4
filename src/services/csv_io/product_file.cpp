/*
 * Turns the stored products into CSV records for export. The column list fixes the order of the
 * cells, product_record lays out one row in that order, and product_export_records walks the list
 * page by page and collects the results. The column names are not among the collected records,
 * which hold data lines only. The whole result stays in memory until the walk ends.
 */
#include "services/csv_io/product_file.h"

#include <string>

#include "export/text_forms.h"

namespace tdm::csv_io {

namespace {

constexpr std::int64_t kPageRows = 500;

std::string or_empty(const std::optional<std::string>& text) { return text.value_or(std::string()); }

// No value gives an empty cell, which keeps a missing price apart from a price of zero.
std::string paisa_or_empty(const std::optional<std::int64_t>& paisa) {
    return paisa ? exports::paisa_text(*paisa) : std::string();
}

}  // namespace

const exports::CsvRecord& product_columns() {
    static const exports::CsvRecord kColumns{"code",         "barcode",          "name",        "name_2",
                                             "kind",         "category",         "brand",       "unit",
                                             "retail_price", "discounted_price", "cost_price",  "reorder_point",
                                             "oil_grade",    "rack_location",    "part_number", "tyre_size",
                                             "active"};
    return kColumns;
}

// Cells and columns are tied by position alone, so a cell added or moved here needs the same
// change in product_columns.
exports::CsvRecord product_record(const repo::ProductRow& row) {
    return {row.code,
            row.barcode,
            row.name,
            row.name2,
            std::string(to_text(row.kind)),
            or_empty(row.categoryName),
            or_empty(row.brandName),
            or_empty(row.unitCode),
            exports::paisa_text(row.retailPricePaisa),
            paisa_or_empty(row.discountedPricePaisa),
            paisa_or_empty(row.costPaisa),
            exports::milli_text(row.reorderPointMilli),
            row.oilGrade,
            row.rackLocation,
            or_empty(row.partNumber),
            or_empty(row.tyreSize),
            row.isActive ? "yes" : "no"};
}

Result<std::vector<exports::CsvRecord>> product_export_records(AppState& state, bool show_costs) {
    TDM_REQUIRES_UNLOCKED(state);
    repo::ProductFilter filter;
    filter.includeInactive = true;
    filter.limit = kPageRows;
    std::int64_t offset = 0;
    std::vector<exports::CsvRecord> records;
    while (true) {
        filter.offset = offset;
        repo::ProductPage page;
        {
            // The inner block gives the lock back before the page's rows are turned into text.
            auto conn = state.lock_db();
            page = TRY(repo::search_product_rows(*conn, filter, show_costs));
        }
        if (page.rows.empty()) return records;
        for (const auto& row : page.rows) records.push_back(product_record(row));
        // Counts the rows received rather than the page size. With 1,200 products the offsets are
        // 0, 500, 1000 and 1200, and the empty page at 1200 ends the loop.
        offset += static_cast<std::int64_t>(page.rows.size());
    }
}

}  // namespace tdm::csv_io
