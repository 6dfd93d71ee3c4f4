#include "db/search/stock_totals.h"

#include <utility>

#include "db/row_reader.h"
#include "db/search/give_back.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kLevels = "SELECT id, variant_id, warehouse_id, qty_milli FROM stock_levels";
constexpr std::string_view kVariantOfLevel = "SELECT variant_id FROM stock_levels WHERE id = ?1";
constexpr std::string_view kVariantLevels = "SELECT warehouse_id, qty_milli FROM stock_levels WHERE variant_id = ?1";

Result<void> add_checked(std::int64_t& sum, std::int64_t qty_milli) {
    if (__builtin_add_overflow(sum, qty_milli, &sum)) return AppError::database("integer overflow");
    return {};
}

}  // namespace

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
    stale_levels_.insert(rowid);
    if (stale_levels_.size() > kMostStaleRows) read_all_ = true;
}

void StockTotals::release() {
    give_back(stale_levels_);
    give_back(variant_of_level_);
    give_back(stock_);
    read_all_ = true;
    ++generation_;
}

Result<void> StockTotals::refresh(db::Db& db) {
    const auto data_version = TRY(db.query_int("PRAGMA data_version")).value_or(0);
    if (data_version != data_version_) read_all_ = true;
    data_version_ = data_version;
    if (read_all_) return read_all(db);
    if (!stale_levels_.empty()) return sum_stale(db);
    return {};
}

std::int64_t StockTotals::quantity(std::int64_t variant_id, std::optional<std::int64_t> warehouse_id) const {
    const auto found = stock_.find(variant_id);
    if (found == stock_.end()) return 0;
    if (!warehouse_id) return found->second.all_milli;
    for (const auto& w : found->second.warehouses) {
        if (w.warehouse_id == *warehouse_id) return w.qty_milli;
    }
    return 0;
}

Result<void> StockTotals::read_all(db::Db& db) {
    ++generation_;
    stale_levels_.clear();
    variant_of_level_.clear();
    stock_.clear();
    auto st = TRY(db.prepare(kLevels));
    while (TRY(st.step())) {
        db::RowReader r(st);
        const std::int64_t level = r.integer();
        const std::int64_t variant = r.integer();
        const std::int64_t warehouse = r.integer();
        const std::int64_t qty_milli = r.integer();
        TRY(r.done("stock_levels"));
        variant_of_level_[level] = variant;
        TRY(stock_[variant].add(warehouse, qty_milli));
    }
    read_all_ = db.in_transaction();
    return {};
}

// Sums again the variants of the stale rows, both the one each row belonged to when last read
// (a row may since be gone or moved) and the one it belongs to now. What each row belongs to is
// noted only once every sum is read, so a failure part way leaves it all to do again.
Result<void> StockTotals::sum_stale(db::Db& db) {
    ++generation_;
    std::unordered_set<std::int64_t> variants;
    std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> variant_now;
    for (std::int64_t level : stale_levels_) {
        if (const auto was = variant_of_level_.find(level); was != variant_of_level_.end()) {
            variants.insert(was->second);
        }
        const auto now = TRY(db.query_int(kVariantOfLevel, level));
        if (now) variants.insert(*now);
        variant_now.emplace_back(level, now);
    }
    for (std::int64_t variant : variants) TRY(sum_variant(db, variant));
    for (const auto& [level, now] : variant_now) {
        if (now) {
            variant_of_level_[level] = *now;
        } else {
            variant_of_level_.erase(level);
        }
    }
    if (!db.in_transaction()) stale_levels_.clear();
    return {};
}

Result<void> StockTotals::sum_variant(db::Db& db, std::int64_t variant_id) {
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
    if (stock.warehouses.empty()) {
        stock_.erase(variant_id);
    } else {
        stock_[variant_id] = std::move(stock);
    }
    return {};
}

}  // namespace tdm::repo
