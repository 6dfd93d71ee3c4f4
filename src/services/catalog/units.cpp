#include "services/catalog/units.h"

#include <algorithm>

#include "util/invariant_check.h"

namespace tdm::shop_catalog {

namespace {

// The stored row of an update, with the guards on switching off and making whole.
Result<repo::UnitRow> check_unit_change(db::Db& db, std::int64_t id, const UnitValues& unit) {
    auto rows = TRY(repo::list_unit_rows(db));
    auto it = std::find_if(rows.begin(), rows.end(), [&](const repo::UnitRow& r) { return r.id == id; });
    if (it == rows.end()) return AppError::not_found();
    if (it->isActive && !unit.isActive && TRY(repo::unit_in_use(db, id))) {
        return AppError::validation("errors.unitInUse");
    }
    if (it->isFractional && !unit.isFractional && TRY(repo::unit_has_part_stock(db, id))) {
        return AppError::validation("errors.unitFractionalInUse");
    }
    return *it;
}

}  // namespace

Result<SavedUnit> save_unit(db::Db& db, std::optional<std::int64_t> id, const UnitValues& unit, const std::string& at) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TDM_ASSERT(db.in_write_transaction(), "a writer called outside its caller's write transaction");
    auto holder = TRY(repo::unit_id_by_code(db, unit.code));
    if (holder && (!id || *holder != *id)) return AppError::validation("errors.unitTaken");
    if (id) {
        auto before = TRY(check_unit_change(db, *id, unit));
        TRY(repo::update_unit(db, *id, unit.code, unit.name, unit.isFractional, unit.isActive, at));
        return SavedUnit{*id, std::move(before)};
    }
    return SavedUnit{TRY(repo::insert_unit(db, unit.code, unit.name, unit.isFractional, unit.isActive, at)),
                     std::nullopt};
}

}  // namespace tdm::shop_catalog
