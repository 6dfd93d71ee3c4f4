// The product list's rows of recently listed lines, kept in memory, so that a search run again or
// typed on letter by letter reads from the tables only the lines it has not listed yet. Reading a
// page of rows costs more than ordering and counting thousands of lines on the line index, since
// each row draws on nine tables.
//
// Invariants:
//  1. Any row the connection writes to a table a line's row is made from empties the cache:
//     products, product_variants, categories, brands, units, unit_conversions, tyre_specs,
//     part_numbers, stock_levels. A commit by another connection to the database file empties it
//     too (the caller passes PRAGMA data_version, which counts those commits).
//  2. Rows are kept and handed out only outside a transaction, so nothing a rollback takes back is
//     ever kept.
//  3. Rows read with and without purchase prices are kept apart; at most kMostRows of each, the
//     cache is emptied when one more would not fit.
// REQUIRES: the connection lock, as for every use of the connection.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "db/connection.h"
#include "db/repo/products_search.h"

namespace tdm::repo {

class ProductRowCache : public db::RowCache {
public:
    static constexpr std::size_t kMostRows = 4096;

    void row_written(std::string_view table, std::int64_t rowid) override;
    // Empties the cache when another connection committed since the last call.
    void follow_data_version(std::int64_t data_version);

    const ProductRow* find(std::int64_t variant, bool show_costs) const;
    void keep(const ProductRow& row, bool show_costs);

private:
    void clear();

    std::int64_t data_version_ = 0;
    std::unordered_map<std::int64_t, ProductRow> with_costs_;     // by variant id
    std::unordered_map<std::int64_t, ProductRow> without_costs_;  // by variant id
};

}  // namespace tdm::repo
