/*
 * Sums the rows of stock_levels per variant and warehouse and answers the sums from memory.
 * row_written gathers the ids of written rows; refresh then reads the whole table into flat arrays
 * (read_all) or sums just the touched variants again into the map resummed_ (sum_stale). quantity
 * asks the map first and the arrays second, so refresh has to run before it once rows have
 * changed. Either way of reading moves generation_ on before it changes a sum.
 */
#include "db/search/stock_totals.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/free_capacity.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kLevels = "SELECT id, variant_id, warehouse_id, qty_milli FROM stock_levels ORDER BY id";
constexpr std::string_view kVariantOfLevel = "SELECT variant_id FROM stock_levels WHERE id = ?1";
constexpr std::string_view kVariantLevels = "SELECT warehouse_id, qty_milli FROM stock_levels WHERE variant_id = ?1";

// On overflow the builtin still stores the wrapped value in sum, so after an error the sum is
// unusable and the caller must drop it or read it again.
Result<void> add_checked(std::int64_t& sum, std::int64_t qty_milli) {
    if (__builtin_add_overflow(sum, qty_milli, &sum)) return AppError::database("integer overflow");
    return {};
}

struct Level {
    std::int64_t variant_id = 0;
    std::int64_t warehouse_id = 0;
    std::int64_t qty_milli = 0;
};

bool before(const Level& a, const Level& b) {
    return std::tie(a.variant_id, a.warehouse_id) < std::tie(b.variant_id, b.warehouse_id);
}

}  // namespace

// The total is added first and the warehouse second, so a failure can leave the two out of step;
// sum_variant drops the whole object then.
Result<void> StockTotals::VariantStock::add(std::int64_t warehouse_id, std::int64_t qty_milli) {
    TRY(add_checked(all_milli, qty_milli));
    for (auto& w : warehouses) {
        if (w.warehouse_id == warehouse_id) return add_checked(w.qty_milli, qty_milli);
    }
    warehouses.push_back({warehouse_id, qty_milli});
    return {};
}

void StockTotals::row_written(std::string_view table, std::int64_t rowid) {
    if (read_all_ || table != "stock_levels") return;
    // A set, so a row written many times counts once towards the limit. Once the limit is passed,
    // further rows need no mark, because the whole read covers them.
    stale_levels_.insert(rowid);
    if (stale_levels_.size() > kMostStaleRows) read_all_ = true;
}

void StockTotals::release() {
    util::free_capacity(stale_levels_);
    util::free_capacity(read_.variant_ids);
    util::free_capacity(read_.all_milli);
    util::free_capacity(read_.first_warehouse);
    util::free_capacity(read_.warehouses);
    util::free_capacity(read_levels_.level_ids);
    util::free_capacity(read_levels_.variant_ids);
    util::free_capacity(resummed_);
    util::free_capacity(level_moved_);
    // Without this flag the next refresh could find nothing stale and leave quantity answering 0
    // for every variant.
    read_all_ = true;
    ++generation_;
}

Result<void> StockTotals::refresh(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    // SQLite moves this number for commits of other connections but not for this connection's own,
    // which arrive through row_written instead.
    const auto data_version = TRY(db.query_int("PRAGMA data_version")).value_or(0);
    if (data_version != data_version_) read_all_ = true;
    data_version_ = data_version;
    // Tested before sum_stale runs, so one refresh may take the map past the limit; the next one
    // then reads everything.
    if (resummed_.size() > kMostResummed) read_all_ = true;
    if (read_all_) return read_all(db);
    if (!stale_levels_.empty()) return sum_stale(db);
    return {};
}

std::int64_t StockTotals::quantity(std::int64_t variant_id, std::optional<std::int64_t> warehouse_id) const {
    if (!resummed_.empty()) {
        if (const auto found = resummed_.find(variant_id); found != resummed_.end()) {
            if (!warehouse_id) return found->second.all_milli;
            for (const auto& w : found->second.warehouses) {
                if (w.warehouse_id == *warehouse_id) return w.qty_milli;
            }
            // A variant found in the map never falls through to the arrays: if its last level was
            // deleted, its entry is empty and the answer is 0, not the old sum.
            return 0;
        }
    }
    const auto& ids = read_.variant_ids;
    const auto at = std::lower_bound(ids.begin(), ids.end(), variant_id);
    if (at == ids.end() || *at != variant_id) return 0;
    const auto i = static_cast<std::size_t>(at - ids.begin());
    if (!warehouse_id) return read_.all_milli[i];
    // With first_warehouse {0, 2, 3}, variant 0 owns entries 0 and 1 and variant 1 owns entry 2.
    // The closing element makes i + 1 valid for the last variant too.
    for (std::size_t w = read_.first_warehouse[i]; w < read_.first_warehouse[i + 1]; ++w) {
        if (read_.warehouses[w].warehouse_id == *warehouse_id) return read_.warehouses[w].qty_milli;
    }
    return 0;
}

std::optional<std::int64_t> StockTotals::variant_of_level(std::int64_t level_id) const {
    // An entry here wins even when it holds none: the row is gone, and the arrays would still name
    // its old variant.
    if (const auto moved = level_moved_.find(level_id); moved != level_moved_.end()) return moved->second;
    const auto& ids = read_levels_.level_ids;
    const auto at = std::lower_bound(ids.begin(), ids.end(), level_id);
    if (at == ids.end() || *at != level_id) return std::nullopt;
    return read_levels_.variant_ids[static_cast<std::size_t>(at - ids.begin())];
}

// Levels read in id order (the table's own order, so no sort), then put in variant order to be
// summed: a variant's levels warehouse by warehouse, those of one warehouse in id order.
Result<void> StockTotals::read_all(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    // Also leaves read_all_ set, so an error anywhere below makes the next refresh start over
    // instead of using half-built arrays.
    release();  // moves the generation on as well
    std::vector<Level> levels;
    auto st = TRY(db.prepare(kLevels));
    while (TRY(st.step())) {
        db::RowReader r(st);
        const std::int64_t level = r.integer();
        Level read;
        read.variant_id = r.integer();
        read.warehouse_id = r.integer();
        read.qty_milli = r.integer();
        TRY(r.done("stock_levels"));
        read_levels_.level_ids.push_back(level);
        read_levels_.variant_ids.push_back(read.variant_id);
        levels.push_back(read);
    }
    // The sort must be stable to keep id order within a warehouse; it is skipped when the rows
    // already come in order.
    if (!std::is_sorted(levels.begin(), levels.end(), before)) std::stable_sort(levels.begin(), levels.end(), before);
    // Levels (variant, warehouse, quantity) of (7, 1, 500), (7, 1, 250), (7, 2, 100), (9, 1, 40)
    // give variant_ids {7, 9}, all_milli {850, 40}, first_warehouse {0, 2, 3} and warehouse
    // quantities {750, 100, 40}.
    for (const Level& level : levels) {
        if (read_.variant_ids.empty() || read_.variant_ids.back() != level.variant_id) {
            read_.variant_ids.push_back(level.variant_id);
            read_.all_milli.push_back(0);
            read_.first_warehouse.push_back(read_.warehouses.size());
        }
        TRY(add_checked(read_.all_milli.back(), level.qty_milli));
        // The size test asks whether this variant has an entry yet. Without it, a variant starting
        // in the warehouse where the previous one ended would be added to that variant's entry.
        if (read_.warehouses.size() > read_.first_warehouse.back() &&
            read_.warehouses.back().warehouse_id == level.warehouse_id) {
            TRY(add_checked(read_.warehouses.back().qty_milli, level.qty_milli));
        } else {
            read_.warehouses.push_back({level.warehouse_id, level.qty_milli});
        }
    }
    // Closes the last variant's range; for an empty table it is the only element.
    read_.first_warehouse.push_back(read_.warehouses.size());
    // Kept for long: without the room that growing them left over.
    read_.variant_ids.shrink_to_fit();
    read_.all_milli.shrink_to_fit();
    read_.first_warehouse.shrink_to_fit();
    read_.warehouses.shrink_to_fit();
    read_levels_.level_ids.shrink_to_fit();
    read_levels_.variant_ids.shrink_to_fit();
    // release() has dropped the stale marks, so this flag alone remembers that the rows read may
    // still be rolled back.
    read_all_ = db.in_transaction();
    return {};
}

// Sums again the variants of the stale rows, both the one each row belonged to when last read
// (a row may since be gone or moved) and the one it belongs to now. What each row belongs to is
// noted only once every sum is read, so a failure part way leaves it all to do again.
Result<void> StockTotals::sum_stale(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    // Moved on before the first sum changes, because a failure part way can leave some variants
    // already replaced.
    ++generation_;
    // A set, so a variant with many stale rows is summed once. A row moved from variant 4 to
    // variant 6 puts both in.
    std::unordered_set<std::int64_t> variants;
    std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> variant_now;
    for (std::int64_t level : stale_levels_) {
        if (const auto was = variant_of_level(level)) variants.insert(*was);
        const auto now = TRY(db.query_int(kVariantOfLevel, level));
        if (now) variants.insert(*now);
        variant_now.emplace_back(level, now);
    }
    for (std::int64_t variant : variants) TRY(sum_variant(db, variant));
    for (const auto& [level, now] : variant_now) level_moved_[level] = now;
    if (!db.in_transaction()) stale_levels_.clear();
    return {};
}

Result<void> StockTotals::sum_variant(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    VariantStock stock;
    auto st = TRY(db.prepare(kVariantLevels));
    st.bind_all(variant_id);
    while (TRY(st.step())) {
        db::RowReader r(st);
        const std::int64_t warehouse = r.integer();
        const std::int64_t qty_milli = r.integer();
        TRY(r.done("stock_levels"));
        TRY(stock.add(warehouse, qty_milli));
    }
    // Stored only after every level is added, replacing any earlier entry. A variant without
    // levels is stored too, to hide its sum in the arrays.
    resummed_[variant_id] = std::move(stock);
    return {};
}

}  // namespace tdm::repo
