#include "services/stock/stock_check.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "services/audit.h"
#include "util/json.h"

namespace tdm::stock {

namespace {

constexpr std::string_view kLogged =
    "SELECT variant_id, warehouse_id, COALESCE(batch_id, 0), qty_milli FROM inventory_log";
constexpr std::string_view kLevels =
    "SELECT variant_id, warehouse_id, COALESCE(batch_id, 0), qty_milli FROM stock_levels";
constexpr std::string_view kSetLevel =
    "UPDATE stock_levels SET qty_milli = ?4, updated_at = ?5 "
    "WHERE variant_id = ?1 AND warehouse_id = ?2 AND COALESCE(batch_id, 0) = COALESCE(?3, 0)";
constexpr std::string_view kInsertLevel =
    "INSERT INTO stock_levels (variant_id, warehouse_id, batch_id, qty_milli, updated_at) VALUES (?1, ?2, ?3, ?4, ?5)";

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

// Adds each row's quantity to its key's log sum (`into_log`) or sets it as the key's level.
Result<void> add_rows(db::Db& db, std::string_view sql, bool into_log, TotalsByKey& totals) {
    auto s = TRY(db.prepare(sql));
    while (TRY(s.step())) {
        Totals& t = totals[Key{s.get_int(0), s.get_int(1), s.get_int(2)}];
        if (!into_log) {
            t.level = s.get_int(3);
        } else if (__builtin_add_overflow(t.log, s.get_int(3), &t.log)) {
            return AppError::database("integer overflow summing the movement log");
        }
    }
    return {};
}

}  // namespace

// One pass over the log into a hash table rather than a grouped query: grouping a million
// movements by a key no index orders would sort them all, ten times slower than reading them.
Result<std::vector<Mismatch>> find_stock_mismatches(db::Db& db) {
    TotalsByKey totals;
    TRY(add_rows(db, kLogged, /*into_log=*/true, totals));
    TRY(add_rows(db, kLevels, /*into_log=*/false, totals));
    std::vector<Key> keys;
    for (const auto& [key, t] : totals) {
        if (t.level != t.log) keys.push_back(key);
    }
    // No batch (0) sorts before every batch id, as a null does.
    std::sort(keys.begin(), keys.end());
    std::vector<Mismatch> out;
    out.reserve(keys.size());
    for (const auto& key : keys) {
        const auto [variant, warehouse, batch] = key;
        const Totals& t = totals.at(key);
        out.push_back(Mismatch{variant, warehouse, batch == 0 ? std::nullopt : std::optional<std::int64_t>(batch),
                               t.level, t.log});
    }
    return out;
}

Result<std::int64_t> recount_levels(db::Db& db, const std::string& at, std::int64_t user_id) {
    const auto mismatches = TRY(find_stock_mismatches(db));
    if (mismatches.empty()) return 0;
    Json found = Json::array();
    for (const auto& m : mismatches) {
        TRY(db.run(kSetLevel, m.variantId, m.warehouseId, m.batchId, m.logMilli, at));
        if (db.changes() == 0) TRY(db.run(kInsertLevel, m.variantId, m.warehouseId, m.batchId, m.logMilli, at));
        found.push_back(wire::write(m));
    }
    // The audit writes each object with its keys in ascending order.
    TRY(audit::write_audit(db, at, user_id, {"recount", "stock", 0, found, std::nullopt, std::nullopt}));
    return static_cast<std::int64_t>(mismatches.size());
}

}  // namespace tdm::stock
