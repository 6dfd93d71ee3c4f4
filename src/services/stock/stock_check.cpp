#include "services/stock/stock_check.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "db/contracts.h"
#include "db/repo/stock/stock_movements.h"
#include "db/repo/stock/stock_recount.h"
#include "services/audit.h"
#include "util/json.h"

namespace tdm::stock {

namespace {

// (variant, warehouse, batch) with 0 for "no batch": batch ids start at 1.
using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = std::hash<std::int64_t>{}(std::get<0>(k));
        h = h * 1'000'003 ^ std::hash<std::int64_t>{}(std::get<1>(k));
        return h * 1'000'003 ^ std::hash<std::int64_t>{}(std::get<2>(k));
    }
};
struct Totals {
    std::int64_t level = 0;
    std::int64_t log = 0;
};
using TotalsByKey = std::unordered_map<Key, Totals, KeyHash>;

Totals& totals_of(TotalsByKey& totals, const repo::KeyedQuantity& row) {
    return totals[Key{row.variant_id, row.warehouse_id, row.batch_key}];
}

// One pass over the log into a hash table rather than a grouped query: grouping a million
// movements by a key no index orders would sort them all, ten times slower than reading them.
Result<TotalsByKey> read_totals(db::Db& db) {
    TotalsByKey totals;
    TRY(repo::visit_logged_quantities(db, [&](const repo::KeyedQuantity& row) -> Result<void> {
        Totals& t = totals_of(totals, row);
        if (__builtin_add_overflow(t.log, row.qty_milli, &t.log)) {
            return AppError::database("integer overflow summing the movement log");
        }
        return {};
    }));
    TRY(repo::visit_level_quantities(db, [&](const repo::KeyedQuantity& row) -> Result<void> {
        totals_of(totals, row).level = row.qty_milli;
        return {};
    }));
    return totals;
}

// The keys whose level differs from the log, no batch (0) before every batch id, as a null sorts.
std::vector<Key> mismatched_keys(const TotalsByKey& totals) {
    std::vector<Key> keys;
    for (const auto& [key, t] : totals) {
        if (t.level != t.log) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

Mismatch mismatch_of(const TotalsByKey& totals, const Key& key) {
    const auto [variant, warehouse, batch] = key;
    const Totals& t = totals.at(key);
    return Mismatch{variant, warehouse, batch == 0 ? std::nullopt : std::optional<std::int64_t>(batch), t.level, t.log};
}

}  // namespace

Result<std::vector<Mismatch>> find_stock_mismatches(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    const auto totals = TRY(read_totals(db));
    const auto keys = mismatched_keys(totals);
    std::vector<Mismatch> out;
    out.reserve(keys.size());
    for (const auto& key : keys) out.push_back(mismatch_of(totals, key));
    return out;
}

Result<Page<Mismatch>> stock_mismatch_page(db::Db& db, Paging paging) {
    TDM_REQUIRES_LOCK(db);
    const auto totals = TRY(read_totals(db));
    const auto keys = mismatched_keys(totals);
    Page<Mismatch> page;
    page.total = static_cast<std::int64_t>(keys.size());
    const auto from = static_cast<std::size_t>(std::min<std::int64_t>(paging.offset, page.total));
    const auto to = static_cast<std::size_t>(std::min<std::int64_t>(paging.offset + paging.limit, page.total));
    for (std::size_t i = from; i < to; ++i) page.rows.push_back(mismatch_of(totals, keys[i]));
    return page;
}

Result<std::int64_t> recount_levels(db::Db& db, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto mismatches = TRY(find_stock_mismatches(db));
    if (mismatches.empty()) return 0;
    Json found = Json::array();
    for (const auto& m : mismatches) {
        if (!TRY(repo::set_stock_level_by_key(db, m.variantId, m.warehouseId, m.batchId, m.logMilli, at))) {
            TRY(repo::insert_stock_level(db, m.variantId, m.warehouseId, m.batchId, m.logMilli, at));
        }
        found.push_back(wire::write(m));
    }
    // The audit writes each object with its keys in ascending order.
    TRY(audit::write_audit(db, at, user_id, {"recount", "stock", 0, found, std::nullopt, std::nullopt}));
    return static_cast<std::int64_t>(mismatches.size());
}

}  // namespace tdm::stock
