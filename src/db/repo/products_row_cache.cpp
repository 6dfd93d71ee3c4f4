/*
 * Holds listed rows in two maps, with and without costs, which are emptied together whenever a
 * source table is written, the data version moves or a map is full.
 */
#include "db/repo/products_row_cache.h"

#include <array>

namespace tdm::repo {

namespace {

// Every table the columns of a line's row come from.
constexpr std::array<std::string_view, 9> kRowTables = {"products",         "product_variants", "categories",
                                                        "brands",           "units",            "unit_conversions",
                                                        "tyre_specs",       "part_numbers",     "stock_levels"};

}  // namespace

void ProductRowCache::row_written(std::string_view table, std::int64_t) {
    for (std::string_view row_table : kRowTables) {
        if (table == row_table) {
            clear();
            return;
        }
    }
}

// Has to run before find(), or a row from before another connection's commit could be handed out.
void ProductRowCache::follow_data_version(std::int64_t data_version) {
    if (data_version != data_version_) clear();
    data_version_ = data_version;
}

// The pointer goes into the map and dies with the next clear(), which keep() may also cause.
const ProductRow* ProductRowCache::find(std::int64_t variant, bool show_costs) const {
    const auto& rows = show_costs ? with_costs_ : without_costs_;
    auto it = rows.find(variant);
    return it == rows.end() ? nullptr : &it->second;
}

void ProductRowCache::keep(const ProductRow& row, bool show_costs) {
    auto& rows = show_costs ? with_costs_ : without_costs_;
    // At 4096 rows both maps are emptied, even if the row would only replace one already held.
    if (rows.size() >= kMostRows) clear();
    rows.insert_or_assign(row.variantId, row);
}

void ProductRowCache::clear() {
    with_costs_.clear();
    without_costs_.clear();
}

}  // namespace tdm::repo
