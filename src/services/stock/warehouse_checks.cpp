#include "services/stock/warehouse_checks.h"

#include <string_view>

#include "services/modules.h"

namespace tdm::stock {

namespace {

constexpr std::string_view kMainWarehouse = "SELECT id FROM warehouses WHERE is_default = 1";
constexpr std::string_view kWarehouseExists = "SELECT EXISTS(SELECT 1 FROM warehouses WHERE id = ?1)";
constexpr std::string_view kWarehouseActive =
    "SELECT EXISTS(SELECT 1 FROM warehouses WHERE id = ?1 AND is_active = 1)";

Result<std::int64_t> checked(db::Db& db, std::string_view sql, std::int64_t warehouse_id) {
    if (TRY(db.query_int(sql, warehouse_id)).value_or(0) == 0) return AppError::validation("errors.warehouse");
    return warehouse_id;
}

}  // namespace

Result<std::int64_t> main_warehouse_id(db::Db& db) {
    const auto id = TRY(db.query_int(kMainWarehouse));
    if (!id) return AppError::database("no default warehouse");
    return *id;
}

Result<std::int64_t> existing_warehouse(db::Db& db, std::optional<std::int64_t> warehouse_id) {
    if (!warehouse_id) return main_warehouse_id(db);
    return checked(db, kWarehouseExists, *warehouse_id);
}

Result<std::int64_t> active_warehouse(db::Db& db, std::optional<std::int64_t> warehouse_id) {
    if (!warehouse_id) return main_warehouse_id(db);
    return checked(db, kWarehouseActive, *warehouse_id);
}

Result<std::int64_t> active_warehouse_module_on(db::Db& db, std::optional<std::int64_t> warehouse_id) {
    const auto id = TRY(active_warehouse(db, warehouse_id));
    if (id != TRY(main_warehouse_id(db))) TRY(modules::require_module(db, Module::warehouses));
    return id;
}

}  // namespace tdm::stock
