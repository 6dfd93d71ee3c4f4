/*
 * Answers questions about warehouses with one single-value query each, under the connection lock;
 * a database error goes to the caller and is not read as "no".
 */
#include "db/repo/stock/warehouses.h"

#include <string_view>

#include "db/contracts.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kMainWarehouse = "SELECT id FROM warehouses WHERE is_default = 1";
constexpr std::string_view kWarehouseExists = "SELECT EXISTS(SELECT 1 FROM warehouses WHERE id = ?1)";
// An unknown id gives 0 here, just as an inactive warehouse does.
constexpr std::string_view kWarehouseActive = "SELECT EXISTS(SELECT 1 FROM warehouses WHERE id = ?1 AND is_active = 1)";

}  // namespace

Result<std::optional<std::int64_t>> default_warehouse_id(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kMainWarehouse);
}

Result<bool> warehouse_exists(db::Db& db, std::int64_t warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    // EXISTS gives one row holding 0 or 1, so value_or(0) only unwraps the optional.
    return TRY(db.query_int(kWarehouseExists, warehouse_id)).value_or(0) != 0;
}

Result<bool> warehouse_is_active(db::Db& db, std::int64_t warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kWarehouseActive, warehouse_id)).value_or(0) != 0;
}

}  // namespace tdm::repo
