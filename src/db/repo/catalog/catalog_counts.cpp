/*
 * Counts catalogue rows with fixed SELECT COUNT(*) statements, run through one shared helper after
 * the public function has checked the lock.
 */
#include "db/repo/catalog/catalog_counts.h"

#include <string_view>

#include "db/contracts.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kCountCategories = "SELECT COUNT(*) FROM categories WHERE deleted_at IS NULL";
// A product has one kind, so the three product counts do not overlap.
constexpr std::string_view kCountProducts = "SELECT COUNT(*) FROM products WHERE deleted_at IS NULL AND kind = 'stock'";
constexpr std::string_view kCountServices =
    "SELECT COUNT(*) FROM products WHERE deleted_at IS NULL AND kind = 'service'";
constexpr std::string_view kCountPackages =
    "SELECT COUNT(*) FROM products WHERE deleted_at IS NULL AND kind = 'package'";
// Free services are filtered by is_active, not by deleted_at as the others are.
constexpr std::string_view kCountFreeServices = "SELECT COUNT(*) FROM free_services WHERE is_active = 1";

// COUNT(*) gives one row even for an empty table, so value_or(0) just unwraps the optional; a
// failed query leaves through TRY and does not read as 0.
Result<std::int64_t> count(db::Db& db, std::string_view sql) { return TRY(db.query_int(sql)).value_or(0); }

}  // namespace

Result<std::int64_t> count_live_categories(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kCountCategories);
}
Result<std::int64_t> count_live_stock_products(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kCountProducts);
}
Result<std::int64_t> count_live_service_products(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kCountServices);
}
Result<std::int64_t> count_live_package_products(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kCountPackages);
}
Result<std::int64_t> count_active_free_services(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kCountFreeServices);
}

}  // namespace tdm::repo
