// The product list's rows of recently listed lines, kept in memory, so that a search run again or
// typed on letter by letter reads from the tables only the lines it has not listed yet. Reading a
// page of rows costs more than ordering and counting thousands of lines on the line index, since
// each row draws on nine tables.
//
// A write forgets only the rows it can change, so that a sale (which writes the stock rows of the
// lines it sells) leaves the rows of every other product kept.
//
// Invariants:
//  1. Every row the connection writes to a table a line's row is made from is heard of
//     (row_written) and acted on before a kept row is handed out again (bring_up_to_date):
//     - products and tyre_specs rows, whose row id is the product's: that product's rows go;
//     - stock_levels, part_numbers and product_variants rows: the rows go of the product the
//       written row belonged to when the kept rows were read from it (kept beside them: the
//       sources) and of the product it belongs to now (looked up then), so a row deleted, rolled
//       back or moved to another product is never missed;
//     - categories, brands, units and unit_conversions rows: everything goes.
//     A commit by another connection to the database file empties the cache too (the caller
//     passes PRAGMA data_version, which counts those commits). No writer changes a row's id (the
//     update hook names only the new one).
//  2. Rows are kept and handed out only outside a transaction, so nothing a rollback takes back is
//     ever kept; rows written inside one are looked up only once it has ended.
//  3. Rows read with and without purchase prices are kept apart; at most kMostRows of each, the
//     cache is emptied when one more would not fit.
// REQUIRES: the connection lock, as for every use of the connection.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/search/products_search.h"

namespace tdm::repo {

// The rows of other tables a page's rows were made from, each with the product it belonged to.
struct RowSources {
    struct Source {
        std::int64_t rowid;
        std::int64_t product;
    };
    std::vector<Source> stock_levels;
    std::vector<Source> part_numbers;
    std::vector<Source> variants;
};

class ProductRowCache : public db::RowCache {
public:
    static constexpr std::size_t kMostRows = 4096;
    // Past this many written rows not yet looked up (an import, a stock take) emptying the cache
    // is quicker than looking each one up.
    static constexpr std::size_t kMostWritten = 1000;

    void row_written(std::string_view table, std::int64_t rowid) override;
    // Forgets the rows the writes heard of since the last call can have changed, or every row when
    // another connection committed since. Outside a transaction.
    Result<void> bring_up_to_date(db::Db& db, std::int64_t data_version);

    const ProductRow* find(std::int64_t variant, bool show_costs) const;
    // Keeps rows read together, with the rows of other tables they were made from.
    void keep(const std::vector<ProductRow>& rows, const RowSources& sources, bool show_costs);
    // Gives back every kept row and the room they took, as when the program has gone idle.
    void release();

private:
    // The tables whose written rows are looked up to find their product.
    enum Source { kStockLevels, kPartNumbers, kVariants, kSourceCount };

    bool empty() const { return with_costs_.empty() && without_costs_.empty(); }
    std::size_t written_count() const;
    void forget_product(std::int64_t product);
    Result<void> forget_written(db::Db& db);
    void clear();

    std::int64_t data_version_ = 0;
    std::unordered_map<std::int64_t, ProductRow> with_costs_;                       // by variant id
    std::unordered_map<std::int64_t, ProductRow> without_costs_;                    // by variant id
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> lines_of_product_;  // kept variant ids
    // By source table: the product each row read for a kept row belonged to, by row id.
    std::array<std::unordered_map<std::int64_t, std::int64_t>, kSourceCount> sources_;
    // Written since the last bring_up_to_date: products by id, and rows of the source tables.
    std::vector<std::int64_t> written_products_;
    std::array<std::vector<std::int64_t>, kSourceCount> written_;
};

}  // namespace tdm::repo
