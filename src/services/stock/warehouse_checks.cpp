/*
 * Turns the optional warehouse id of a stock operation into a usable id or a refusal. Without an
 * id each check falls back to main_warehouse_id; with one, a single repository query decides, and
 * checked() makes its yes or no the id or the error. TRY returns a failed query at once, so a
 * database fault is not mistaken for a refused id.
 */
#include "services/stock/warehouse_checks.h"

#include "db/contracts.h"
#include "db/repo/stock/warehouses.h"
#include "services/modules.h"

namespace tdm::stock {

namespace {

Result<std::int64_t> checked(bool found, std::int64_t warehouse_id) {
    if (!found) return AppError::validation("errors.warehouse");
    return warehouse_id;
}

}  // namespace

Result<std::int64_t> main_warehouse_id(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    const auto id = TRY(repo::default_warehouse_id(db));
    if (!id) return AppError::database("no default warehouse");
    return *id;
}

Result<std::int64_t> existing_warehouse(db::Db& db, std::optional<std::int64_t> warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    if (!warehouse_id) return main_warehouse_id(db);
    return checked(TRY(repo::warehouse_exists(db, *warehouse_id)), *warehouse_id);
}

Result<std::int64_t> active_warehouse(db::Db& db, std::optional<std::int64_t> warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    if (!warehouse_id) return main_warehouse_id(db);
    return checked(TRY(repo::warehouse_is_active(db, *warehouse_id)), *warehouse_id);
}

Result<std::int64_t> active_warehouse_module_on(db::Db& db, std::optional<std::int64_t> warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    const auto id = TRY(active_warehouse(db, warehouse_id));
    // The module is asked about only when the two ids differ, so the main warehouse passes while
    // it is off.
    if (id != TRY(main_warehouse_id(db))) TRY(modules::require_module(db, Module::warehouses));
    return id;
}

}  // namespace tdm::stock
