#include "db/search/products_row_cache.h"

#include "db/contracts.h"
#include "util/free_capacity.h"

namespace tdm::repo {

namespace {

// Tables whose rows name every row they can change by a row id of the products table.
constexpr std::array<std::string_view, 2> kProductTables = {"products", "tyre_specs"};
// Tables whose rows every row can draw on, so that a write to one empties the cache.
constexpr std::array<std::string_view, 4> kSharedTables = {"categories", "brands", "units", "unit_conversions"};
// By source table: its name, and the product a row of it belongs to now.
constexpr std::array<std::string_view, 3> kSourceTables = {"stock_levels", "part_numbers", "product_variants"};
constexpr std::array<const char*, 3> kProductOfSource =
    {"SELECT v.product_id FROM stock_levels s JOIN product_variants v ON v.id = s.variant_id WHERE s.id = ?1",
     "SELECT product_id FROM part_numbers WHERE id = ?1", "SELECT product_id FROM product_variants WHERE id = ?1"};

// Sources kept beyond this many (rows of products forgotten since leave theirs behind) empty the cache.
constexpr std::size_t kMostSources = 8 * ProductRowCache::kMostRows;

template <std::size_t N>
bool is_one_of(std::string_view table, const std::array<std::string_view, N>& tables) {
    for (std::string_view name : tables) {
        if (table == name) return true;
    }
    return false;
}

}  // namespace

void ProductRowCache::row_written(std::string_view table, std::int64_t rowid) {
    if (empty()) return;  // rows kept later are read after this write
    if (is_one_of(table, kProductTables)) {
        written_products_.push_back(rowid);
    } else if (is_one_of(table, kSharedTables)) {
        clear();
        return;
    } else {
        for (std::size_t source = 0; source < kSourceTables.size(); ++source) {
            if (table == kSourceTables[source]) written_[source].push_back(rowid);
        }
    }
    if (written_count() > kMostWritten) clear();
}

std::size_t ProductRowCache::written_count() const {
    std::size_t count = written_products_.size();
    for (const auto& rows : written_) count += rows.size();
    return count;
}

Result<void> ProductRowCache::bring_up_to_date(db::Db& db, std::int64_t data_version) {
    TDM_REQUIRES_LOCK(db);
    if (data_version != data_version_) clear();
    data_version_ = data_version;
    if (empty()) {
        clear();  // nothing kept for the writes to change
        return {};
    }
    auto forgotten = forget_written(db);
    if (!forgotten) clear();  // what the writes changed is not known
    return forgotten;
}

// Each written row's product then (from the sources) and now (looked up).
Result<void> ProductRowCache::forget_written(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    for (std::int64_t product : written_products_) forget_product(product);
    written_products_.clear();
    for (std::size_t source = 0; source < kSourceCount; ++source) {
        for (std::int64_t rowid : written_[source]) {
            if (auto then = sources_[source].find(rowid); then != sources_[source].end()) forget_product(then->second);
            if (auto now = TRY(db.query_int(kProductOfSource[source], rowid))) forget_product(*now);
        }
        written_[source].clear();
    }
    return {};
}

const ProductRow* ProductRowCache::find(std::int64_t variant, bool show_costs) const {
    const auto& rows = show_costs ? with_costs_ : without_costs_;
    auto it = rows.find(variant);
    return it == rows.end() ? nullptr : &it->second;
}

void ProductRowCache::keep(const std::vector<ProductRow>& rows, const RowSources& sources, bool show_costs) {
    auto& kept = show_costs ? with_costs_ : without_costs_;
    std::size_t source_count = sources.stock_levels.size() + sources.part_numbers.size() + sources.variants.size();
    for (const auto& of_table : sources_) source_count += of_table.size();
    if (kept.size() + rows.size() > kMostRows || source_count > kMostSources) clear();
    if (rows.size() > kMostRows) return;
    for (const ProductRow& row : rows) {
        kept.insert_or_assign(row.variantId, row);
        lines_of_product_[row.id].push_back(row.variantId);
        sources_[kVariants][row.variantId] = row.id;
    }
    for (const auto& s : sources.stock_levels) sources_[kStockLevels][s.rowid] = s.product;
    for (const auto& s : sources.part_numbers) sources_[kPartNumbers][s.rowid] = s.product;
    for (const auto& s : sources.variants) sources_[kVariants][s.rowid] = s.product;
}

void ProductRowCache::forget_product(std::int64_t product) {
    auto it = lines_of_product_.find(product);
    if (it == lines_of_product_.end()) return;
    for (std::int64_t variant : it->second) {
        with_costs_.erase(variant);
        without_costs_.erase(variant);
    }
    lines_of_product_.erase(it);
}

void ProductRowCache::release() {
    util::free_capacity(with_costs_);
    util::free_capacity(without_costs_);
    util::free_capacity(lines_of_product_);
    for (auto& of_table : sources_) util::free_capacity(of_table);
    util::free_capacity(written_products_);
    for (auto& rows : written_) util::free_capacity(rows);
}

void ProductRowCache::clear() {
    with_costs_.clear();
    without_costs_.clear();
    lines_of_product_.clear();
    for (auto& of_table : sources_) of_table.clear();
    written_products_.clear();
    for (auto& rows : written_) rows.clear();
}

}  // namespace tdm::repo
