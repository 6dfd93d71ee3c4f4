// Every variant's quantity on hand, summed over all warehouses and per warehouse, kept in memory
// for the stock list's low-stock and negative filters.
//
// Summing every stock level of the shop for each filtered page costs more than a page may take;
// with these sums the filters cost one look-up per listed variant. A level written afterwards has
// its variant summed again on its own.
//
// A million variants are held at once, so the sums read whole are kept in flat sorted arrays (no
// block of their own per variant); the few variants summed again since are kept beside them and
// looked at first.
//
// Invariants:
//  1. Every stock_levels row the connection writes (also in a transaction later rolled back) marks
//     that row stale; before the sums are used, the variant the row belonged to when last read and
//     the variant it belongs to now are both summed again from their levels.
//  2. Stale marks are cleared only by a use outside a transaction, so a row read while a
//     transaction was open is read once more after it ends, whether it was committed or rolled
//     back. Sums read whole inside a transaction are read whole again at the next use.
//  3. A commit by another connection (PRAGMA data_version moves), or more stale rows than
//     kMostStaleRows, has every sum read again.
//  4. A sum beyond 64 bits fails as a database error, as SQL's SUM of the same levels does.
//  5. More variants summed again than kMostResummed has every sum read again, so that what is
//     kept beside the flat arrays stays small.
// REQUIRES: the connection lock, as for every use of the connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

class StockTotals : public db::RowCache {
public:
    // Beyond this many stale rows, reading every level again is quicker than summing each variant.
    static constexpr std::size_t kMostStaleRows = 2000;
    // Beyond this many variants summed again since the last whole read, every sum is read again.
    static constexpr std::size_t kMostResummed = 20'000;

    void row_written(std::string_view table, std::int64_t rowid) override;

    // Brings the sums up to date; call before quantity().
    Result<void> refresh(db::Db& db);

    // The sum of the variant's levels (every batch and none) in the warehouse, or in all
    // warehouses when none is given; 0 without levels.
    std::int64_t quantity(std::int64_t variant_id, std::optional<std::int64_t> warehouse_id) const;
    // Moves on whenever a sum may have changed, so that figures drawn from them can be kept until then.
    std::uint64_t generation() const { return generation_; }
    // Gives back every sum, as when the program has gone idle; the next refresh reads them all.
    void release();

private:
    struct WarehouseQty {
        std::int64_t warehouse_id = 0;
        std::int64_t qty_milli = 0;
    };
    struct VariantStock {
        std::int64_t all_milli = 0;
        std::vector<WarehouseQty> warehouses;

        // Adds one level; a database error when a sum would pass 64 bits.
        Result<void> add(std::int64_t warehouse_id, std::int64_t qty_milli);
    };
    // The sums as last read whole, by variant id ascending; variant i's warehouses are
    // warehouses[first_warehouse[i], first_warehouse[i + 1]).
    struct ReadSums {
        std::vector<std::int64_t> variant_ids;
        std::vector<std::int64_t> all_milli;
        std::vector<std::size_t> first_warehouse;
        std::vector<WarehouseQty> warehouses;
    };
    // Each level's variant as last read whole, by level id ascending.
    struct ReadLevels {
        std::vector<std::int64_t> level_ids;
        std::vector<std::int64_t> variant_ids;
    };

    Result<void> read_all(db::Db& db);
    Result<void> sum_stale(db::Db& db);
    Result<void> sum_variant(db::Db& db, std::int64_t variant_id);
    std::optional<std::int64_t> variant_of_level(std::int64_t level_id) const;

    bool read_all_ = true;
    std::int64_t data_version_ = -1;
    std::uint64_t generation_ = 0;
    std::unordered_set<std::int64_t> stale_levels_;
    ReadSums read_;
    ReadLevels read_levels_;
    std::unordered_map<std::int64_t, VariantStock> resummed_;                    // by variant id
    std::unordered_map<std::int64_t, std::optional<std::int64_t>> level_moved_;  // its variant now, none: gone
};

}  // namespace tdm::repo
